// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp of the step that failed. Warnings (a
// truncated file, corrupt data) are not printed, and the work goes on, as
// Qt's reader does. Only plain C data may live between a setjmp and a jump
// back to it.
namespace ImageFile::JpegErrors {

struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// errors's manager set up to jump and stay quiet, for a codec's err field.
jpeg_error_mgr* jumping(ErrorJump& errors);

} // namespace ImageFile::JpegErrors
