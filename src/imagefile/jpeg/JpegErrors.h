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

struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Set by a jump for a damaged file, before it is made.
    bool damaged = false;
};

// errors's manager set up to jump and stay quiet, for a codec's err field.
jpeg_error_mgr* jumping(ErrorJump& errors);

} // namespace ImageFile::JpegErrors
