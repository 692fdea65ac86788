// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The cores a codec may take beside the thread that calls it. Every thread
// inside a decode or an encode counts as busy (a Busy held by ImageFile's
// load and encode); a codec that splits its work into parts takes helpers
// only from the cores nobody is busy on. A batch that keeps every core on a
// file of its own then gets none, and a file alone, or the last files of a
// batch, get the cores the others leave.
namespace ImageFile::SpareCores {

// The calling thread counted as busy while this lives; a Busy inside
// another on the same thread counts once.
class Busy
{
public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Calls part(i) once for every i below count, on the calling thread and on
// as many helpers as there are spare cores (at most count - 1), each taking
// the lowest part not yet taken; returns once every part has returned. part
// must be safe to call from several threads at once.
void run(int count, const std::function<void(int)>& part);

} // namespace ImageFile::SpareCores
