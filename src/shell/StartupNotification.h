// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QString>

class QWindow;
struct xcb_connection_t;

// What a launch's X11 startup id asks of the window the launch was handed
// to: to come forward at the time of the launch (a window manager that
// guards the focus refuses a request with an older time), and to end the
// launcher's notification, which would otherwise show the launch as
// starting until it times out. Qt does both only for the id of its own
// process, once, when its first window is shown. Does nothing off X11.
void finishStartup(QWindow& window, const QString& startupId);

// The X server's atom for name, or none (0) where it gives none.
uint32_t x11Atom(xcb_connection_t* connection, const char* name);
