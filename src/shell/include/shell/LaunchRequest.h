// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What a launch asks of the window: the files and folders to open, as
// absolute paths in the order given, and what the desktop handed the launch
// for bringing a window to the front (each empty when there was none): the
// Wayland activation token, and the X11 startup id, whose notification the
// window ends.
struct LaunchRequest
{
    QStringList paths;
    QString activationToken;
    QString startupId;
};
