// SPDX-License-Identifier: GPL-3.0-or-later
#include "HevcThreads.h"

#include "imagefile/CodecThreads.h"
#include "imagefile/ImageFile.h"

#include <algorithm>
#include <atomic>
#include <QThread>

namespace {

std::atomic<int> filesAtOnce{1};

} // namespace

// Each of x265's threads moves itself onto every CPU of its NUMA node
// through libnuma's numa_run_on_node_mask, whatever affinity the process
// was started with (taskset, a job scheduler), and no x265 parameter keeps
// a thread pool from doing it. The program's own definition comes before
// libnuma's in the dynamic linker's search, so x265's calls land here, and
// each thread stays on the CPUs of the thread that started it: those the
// encode runs on. Nothing else in the process calls it.
struct bitmask;
extern "C" __attribute__((visibility("default"))) int numa_run_on_node_mask(bitmask*)
{
    return 0;
}

namespace ImageFile {

void setFilesAtOnce(int files)
{
    filesAtOnce.store(std::max(1, files));
}

} // namespace ImageFile

namespace HevcThreads {

QByteArray pools()
{
    // Never wider than --jobs allows a codec to go.
    const int threads =
        std::clamp(QThread::idealThreadCount() / filesAtOnce.load(), 1, ImageFile::codecThreads());
    return QByteArray::number(threads);
}

} // namespace HevcThreads
