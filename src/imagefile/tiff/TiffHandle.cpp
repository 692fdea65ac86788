// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiffHandle.h"

#include "filesystem/NativePath.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

namespace {

using ImageFile::TiffHandle::Messages;

int collectError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* messages = static_cast<Messages*>(user);
    if (messages->error.isEmpty()) {
        // A message longer than 511 characters is cut short, still null-terminated.
        std::array<char, 512> text{};
        std::vsnprintf(text.data(), text.size(), format, args);
        // Folding line breaks and runs of spaces keeps the error on one line.
        QString line = QString::fromLocal8Bit(text.data()).simplified();
        if (module && *module)
            line = QString::fromLocal8Bit(module) + QStringLiteral(": ") + line;
        messages->error = line;
    }
    return 1; // handled: nothing reaches libtiff's global handlers
}

// Returning nonzero here too keeps the warning from libtiff's global handler.
int dropWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

namespace ImageFile::TiffHandle {

Options::Options(Messages& messages) : m_options(TIFFOpenOptionsAlloc())
{
    TIFFOpenOptionsSetErrorHandlerExtR(m_options, collectError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(m_options, dropWarning, nullptr);
}

Options::~Options()
{
    TIFFOpenOptionsFree(m_options);
}

Ptr openFile(const QString& path, Messages& messages)
{
    const Options options(messages);
    // The handle keeps its own copy of the handlers, so options may be freed on return; messages
    // may not. The m in the mode turns mapping off.
    return Ptr(TIFFOpenExt(NativePath::toBytes(path).constData(), "rm", options.get()));
}

uint64_t fileSize(TIFF* tiff)
{
    struct stat status
    {
    };
    // With 0 for a failed fstat, strileInFile rejects every strip or tile that has bytes.
    return ::fstat(TIFFFileno(tiff), &status) == 0 ? uint64_t(status.st_size) : 0;
}

bool strileInFile(TIFF* tiff, uint32_t index, uint64_t fileSize)
{
    const uint64_t size = TIFFGetStrileByteCount(tiff, index);
    const uint64_t offset = TIFFGetStrileOffset(tiff, index);
    // Subtracting after the size test cannot wrap, as offset + size could with corrupt values. In
    // a 100-byte file, 40 bytes at offset 70 fail, since 70 > 60.
    return size <= fileSize && offset <= fileSize - size;
}

} // namespace ImageFile::TiffHandle
