// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp of the step that failed. Nothing is
// printed. A warning that the coded data is cut short or corrupt (the
// pixels would not be the ones written, the rest filled in grey) jumps
// back the same way and marks the file damaged, so that no other reader
// takes it; harmless notes (an unknown colour transform code or JFIF
// revision) let the work go on. Only plain C data may live between a
// setjmp and a jump back to it.
namespace ImageFile::JpegErrors {

// The most scans a file may have before it counts as damaged, in every
// decode and crop. Every scan is a pass over the whole picture, and an
// empty one costs a few bytes: 20,000 of them keep an 8000 × 8000 decode
// busy for a minute and a half. Writers make about 10 (libjpeg's own
// script); refining each of 64 coefficients of 4 components in four steps
// would take 1024, which no writer does. At this limit the worst file
// costs a 20th of that.
inline constexpr int kMaxScans = 1000;

struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Set by a jump for a damaged file, before it is made.
    bool damaged = false;
    int scans = 0; // started so far
};

// errors's manager set up to jump and stay quiet, for a codec's err field.
jpeg_error_mgr* jumping(ErrorJump& errors);

} // namespace ImageFile::JpegErrors
