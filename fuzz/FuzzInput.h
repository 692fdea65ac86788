// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <QString>

// What every fuzz target shares: the application object the image plugins
// need, and a file to hand the loader, which takes a path.
namespace FuzzInput {

// A path whose file holds exactly the given bytes: one in-memory file per
// process, rewritten on each call, so no input touches a disk or lingers.
// Empty when the file cannot be made or written.
QString write(const std::uint8_t* data, std::size_t size);

} // namespace FuzzInput
