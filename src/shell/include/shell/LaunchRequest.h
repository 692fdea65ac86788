// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What a launch asks of the window: the files and folders to open, as
// absolute paths in the order given, and the token the desktop handed the
// launch for bringing a window to the front (empty when there was none).
struct LaunchRequest
{
    QStringList paths;
    QString activationToken;
};
