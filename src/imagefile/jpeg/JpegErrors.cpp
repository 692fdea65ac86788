// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegErrors.h"

namespace {

extern "C" void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ImageFile::JpegErrors::ErrorJump*>(info->err)->jump, 1);
}

extern "C" void stayQuiet(j_common_ptr) {}

} // namespace

namespace ImageFile::JpegErrors {

jpeg_error_mgr* jumping(ErrorJump& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = jumpOnError;
    manager->output_message = stayQuiet;
    return manager;
}

} // namespace ImageFile::JpegErrors
