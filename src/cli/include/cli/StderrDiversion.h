// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

// libpng reports a broken file by printing to standard error itself
// ("libpng error: Read Error"), past Qt's message handler. While a
// StderrDiversion lives, file descriptor 2 points at /dev/null and
// terminal() writes where standard error went before. When the diversion
// cannot be set up, nothing changes and terminal() is stderr.
class StderrDiversion
{
public:
    StderrDiversion();
    ~StderrDiversion();
    StderrDiversion(const StderrDiversion&) = delete;
    StderrDiversion& operator=(const StderrDiversion&) = delete;

    std::FILE* terminal() const { return m_terminal; }

private:
    int m_saved = -1;
    std::FILE* m_terminal = stderr;
};
