// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

// The name the desktop knows the program by: its desktop file, metainfo and
// icon are all called after it.
QString appId();
// The program's name; on X11 its windows' class too, which the desktop file
// names as StartupWMClass.
QString appName();
// The program's icon: the installed theme's, else the one built in.
QIcon appIcon();
// Tells the desktop which desktop file and icon the running program's
// windows belong to. Needs the QGuiApplication.
void applyAppIdentity();
