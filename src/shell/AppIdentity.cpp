// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppIdentity.h"

#include <QGuiApplication>

// Serves the id and name macros as strings; the id also keys the desktop file name and themed
// icon.
QString appId()
{
    return QStringLiteral(TRIMLET_APP_ID);
}

QString appName()
{
    return QStringLiteral(TRIMLET_APP_NAME);
}

QIcon appIcon()
{
    // The embedded SVG serves when the theme lacks an icon named by the id.
    return QIcon::fromTheme(appId(), QIcon(QStringLiteral(":/trimlet/trimlet.svg")));
}

void applyAppIdentity()
{
    QGuiApplication::setDesktopFileName(appId());
    QGuiApplication::setWindowIcon(appIcon());
}
