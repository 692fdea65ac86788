// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiffCheck.h"

#include "imagefile/ImageFile.h"
#include "TiffHandle.h"

#include <algorithm>
#include <vector>

namespace {

using namespace ImageFile::TiffHandle;

bool dataInFile(TIFF* tiff, uint64_t fileSize)
{
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < count; ++i) {
        if (!strileInFile(tiff, i, fileSize))
            return false;
    }
    return true;
}

// Whether a decode can tell more than where the data lies: uncompressed
// data is whole when it is in the file, and old-style JPEG is never copied.
bool worthDecoding(TIFF* tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression != COMPRESSION_NONE && compression != COMPRESSION_OJPEG &&
           TIFFIsCODECConfigured(compression);
}

// Whether bytes more of decoded data fit what is left of budget, taken
// from it when they do.
bool spend(uint64_t& budget, uint64_t bytes)
{
    if (bytes > budget)
        return false;
    budget -= bytes;
    return true;
}

// A tile is decoded whole; real ones are a few megabytes at most, and one
// claimed larger is not held beside the decoded first page to check it.
constexpr tmsize_t kLargestTileChecked = 64 * 1024 * 1024;

bool tilesDecode(TIFF* tiff, uint64_t& budget)
{
    const tmsize_t size = TIFFTileSize(tiff);
    const uint32_t count = TIFFNumberOfTiles(tiff);
    if (size <= 0)
        return false;
    if (size > kLargestTileChecked || uint64_t(size) > budget / std::max<uint32_t>(count, 1) ||
        !spend(budget, uint64_t(size) * count))
        return true;
    std::vector<uchar> tile(static_cast<size_t>(size));
    for (uint32_t i = 0; i < count; ++i) {
        // A tile the file never wrote is no damage.
        if (TIFFGetStrileByteCount(tiff, i) != 0 &&
            TIFFReadEncodedTile(tiff, i, tile.data(), size) < 0)
            return false;
    }
    return true;
}

bool stripsDecode(TIFF* tiff, uint64_t& budget)
{
    uint32_t height = 0;
    uint32_t rowsPerStrip = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t samples = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, std::max<uint32_t>(height, 1));
    const uint16_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    if (rowBytes <= 0)
        return false;
    const uint64_t rows = std::max<uint64_t>(uint64_t(height) * planes, 1);
    if (uint64_t(rowBytes) > budget / rows || !spend(budget, uint64_t(rowBytes) * rows))
        return true;
    const uint32_t stripsPerPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
    if (uint64_t(stripsPerPlane) * planes > TIFFNumberOfStrips(tiff))
        return false;
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    for (uint16_t plane = 0; plane < planes; ++plane) {
        for (uint32_t strip = 0; strip < stripsPerPlane; ++strip) {
            // A strip the file never wrote is no damage.
            if (TIFFGetStrileByteCount(tiff, plane * stripsPerPlane + strip) == 0)
                continue;
            const uint32_t end = std::min(height, (strip + 1) * rowsPerStrip);
            for (uint32_t y = strip * rowsPerStrip; y < end; ++y) {
                if (TIFFReadScanline(tiff, row.data(), y, plane) < 0)
                    return false;
            }
        }
    }
    return true;
}

bool pageDecodes(TIFF* tiff, uint64_t& budget)
{
    if (!worthDecoding(tiff))
        return true;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // Subsampled JPEG rows are read whole only as RGB.
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR &&
        !TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        return false;
    return TIFFIsTiled(tiff) ? tilesDecode(tiff, budget) : stripsDecode(tiff, budget);
}

} // namespace

namespace ImageFile::TiffCheck {

Result<void> wholePages(const QString& path, qint64 decodeLimitBytes)
{
    const Failure damaged = ImageFile::loadFailure(Failure::Kind::Damaged);
    Messages messages;
    const Ptr tiff = openFile(path, messages);
    if (!tiff)
        return damaged;
    const uint64_t fileSize = TiffHandle::fileSize(tiff.get());
    // What the later pages together may decode to: the most the first may.
    uint64_t budget = uint64_t(decodeLimitBytes);
    bool first = true;
    do {
        if (!dataInFile(tiff.get(), fileSize) || (!first && !pageDecodes(tiff.get(), budget)) ||
            !messages.error.isEmpty())
            return damaged;
        first = false;
    } while (TIFFReadDirectory(tiff.get()));
    // The chain ends with no error only at a last page that says it is.
    if (!messages.error.isEmpty())
        return damaged;
    return {};
}

} // namespace ImageFile::TiffCheck
