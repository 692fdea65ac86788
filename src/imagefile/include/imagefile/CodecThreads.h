// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <QThread>

// How wide a codec may go inside one image (a PNG's deflate, a TIFF's
// strips, a decoder's own threads): every encoder or decoder that runs
// threads of its own asks codecThreads() for their number, and nothing
// else sets one. The command line's --jobs N narrows it to N, so that a
// run given N never has more than N threads coding at once.
namespace ImageFile {

namespace CodecThreadsDetail {
inline std::atomic<int> limit{0}; // 0: no limit but the cores
} // namespace CodecThreadsDetail

// One a core, or fewer where limitCodecThreads asked for fewer; at least 1.
inline int codecThreads()
{
    const int cores = std::max(1, QThread::idealThreadCount());
    const int limit = CodecThreadsDetail::limit.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(limit, cores) : cores;
}

// At most most threads from now on; 0 for one a core again.
inline void limitCodecThreads(int most)
{
    CodecThreadsDetail::limit.store(std::max(0, most), std::memory_order_relaxed);
}

} // namespace ImageFile
