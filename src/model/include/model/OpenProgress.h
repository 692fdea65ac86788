// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Files read of those found by the open under way.
struct OpenProgress
{
    qsizetype done = 0;
    qsizetype found = 0;
    friend bool operator==(const OpenProgress&, const OpenProgress&) = default;
};
