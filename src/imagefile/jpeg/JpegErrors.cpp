// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegErrors.h"

// After jpeglib.h (through JpegErrors.h), which it needs.
#include <jerror.h>

namespace {

using ImageFile::JpegErrors::ErrorJump;

extern "C" void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// The warnings after which the decoded pixels are not the file's: the
// data ended early, was cut by a marker, failed to decode or skipped
// blocks to resynchronise, or the scans contradict each other.
bool damaging(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// A level below 0 is a warning; the rest are trace messages, of which
// libjpeg gives one at every start of scan whatever the trace level.
extern "C" void judgeMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<ErrorJump*>(info->err);
    const int code = info->err->msg_code;
    const bool tooManyScans =
        level >= 0 && code == JTRC_SOS && ++errors->scans > ImageFile::JpegErrors::kMaxScans;
    if (level < 0)
        ++info->err->num_warnings;
    if ((level < 0 && damaging(code)) || tooManyScans) {
        errors->damaged = true;
        std::longjmp(errors->jump, 1);
    }
}

extern "C" void stayQuiet(j_common_ptr) {}

} // namespace

namespace ImageFile::JpegErrors {

jpeg_error_mgr* jumping(ErrorJump& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = jumpOnError;
    manager->emit_message = judgeMessage;
    manager->output_message = stayQuiet;
    errors.damaged = false;
    errors.scans = 0;
    return manager;
}

} // namespace ImageFile::JpegErrors
