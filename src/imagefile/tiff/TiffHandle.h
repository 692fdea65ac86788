// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <QString>
#include <tiffio.h>

// A libtiff handle whose messages stay with it: libtiff's global handlers
// print to the terminal and are shared by every thread, so each handle is
// opened with its own, which keep its first error and drop its warnings.
namespace ImageFile::TiffHandle {

// A handle's first error, as one line; empty while there is none.
struct Messages
{
    QString error;
};

struct Closer
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Ptr = std::unique_ptr<TIFF, Closer>;

// The options that route a handle's messages into messages, which must
// outlive the handle.
class Options
{
public:
    explicit Options(Messages& messages);
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    TIFFOpenOptions* get() const { return m_options; }

private:
    TIFFOpenOptions* m_options;
};

// The TIFF at path opened for reading, its first directory read; null when
// libtiff cannot. Read, not mapped: a file cut short under a mapping kills
// the process.
Ptr openFile(const QString& path, Messages& messages);

// The bytes of tiff's file, 0 when they cannot be known.
uint64_t fileSize(TIFF* tiff);

// Whether strip or tile index of tiff's current directory lies within the
// fileSize bytes of its file, as its offset and byte count say.
bool strileInFile(TIFF* tiff, uint32_t index, uint64_t fileSize);

} // namespace ImageFile::TiffHandle
