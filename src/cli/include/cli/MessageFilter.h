// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

// Qt's image plugins report a broken file through Qt's message handler
// ("qt.gui.imageio: …", "libpng warning: …") while the caller already gets
// a failed decode as a value. This handler drops debug, info and warning
// messages and lets critical and fatal ones through.
namespace MessageFilter {

// Call once, before the application object exists. Critical and fatal
// messages go on to the handler that was there before.
void install();

// Writes critical and fatal messages to to instead, formatted as Qt's own
// handler does; nullptr goes back to the earlier handler.
void sendCriticalTo(std::FILE* to);

} // namespace MessageFilter
