// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QRectF>

// The artwork's box with specks left out, over one plane of per-pixel
// levels: the kernel under contentRect(LevelMap, …).
namespace CropEngine::DustScan {

// The bounding box (inclusive bounds) of the pixels whose level is above
// level and that lie in no speck of at most speck pixels (see
// contentRect(LevelMap, …)); none when every such pixel does. levels holds
// width × height entries, top row first. Reads only the rows above and
// below the box, the stretches beside it, and around each speck found.
std::optional<QRectF> bounds(const std::uint16_t* levels, std::int64_t width, std::int64_t height,
                             std::uint16_t level, int speck);

} // namespace CropEngine::DustScan
