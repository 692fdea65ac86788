// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <QThread>

// Threads to use for decoding, in the window and on the command line: one
// per CPU the calling thread may run on (its affinity, as taskset sets it),
// not the machine's.
inline int coreCount()
{
    return std::max(1, QThread::idealThreadCount());
}
