// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The bytes a piece of work takes from the heap at its peak: every block of
// the malloc family (what operator new ends in) and every anonymous mapping,
// which large pixel buffers get of their own. Counted by this executable's
// own definitions of those functions, which pass each call on to the C
// library; only between start() and the next start(), so the other
// benchmarks pay one flag test per call. Blocks freed that were taken
// before start() lower the count, so warm a decoder's caches up first.
namespace HeapCount {

void start();
// The most held at once since start(), above what was held at start().
std::int64_t peak();
// What is held now, above what was held at start().
std::int64_t held();

} // namespace HeapCount
