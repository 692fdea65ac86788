// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Files read of those found by the open under way.
struct OpenProgress
{
    qsizetype done = 0;
    qsizetype found = 0;
    // The file read first, once the folders are read; until then the first
    // path the open was given.
    QString first;
    friend bool operator==(const OpenProgress&, const OpenProgress&) = default;
};
