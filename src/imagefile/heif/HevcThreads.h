// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The threads of libheif's HEVC encoder (x265).
namespace HevcThreads {

// x265's "pools" value for one encode: its share of the CPUs the calling
// thread may run on (see ImageFile::setFilesAtOnce), at most
// ImageFile::codecThreads(), as one pool of that many threads. Left to
// itself, x265 counts the machine's CPUs instead.
QByteArray pools();

} // namespace HevcThreads
