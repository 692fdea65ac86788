// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiffFixtures.h"

#include <algorithm>
#include <array>
#include <memory>
#include <QFile>
#include <QPoint>
#include <QtEndian>
#include <vector>

namespace {

// Writes a TIFF of a CMYK page and a grey page, and checks that a cut of the first page kept its
// samples. Writer and check take the CMYK samples from one formula of the stored position, so no
// copy of the source is needed for comparing. The writer lays them out as scanlines or tiles,
// interleaved or plane by plane; the check maps each upright pixel back to its stored position
// first.
struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

uint8_t cmykSample(int x, int y, int sample)
{
    // Zero in all four samples is no ink, which is the paper around the artwork.
    if (!TiffFixtures::kCmykArt.contains(x, y))
        return 0;
    // Within kCmykArt, x runs from 3 to 32 and y from 2 to 18, so the four values stay within 38
    // to 212, 31 to 207, 80 to 225 and 30 to 79: they fit a byte and are never the paper's 0. A
    // larger kCmykArt needs these ranges worked out again.
    const std::array<int, 4> values{x * 6 + 20, y * 11 + 9, 240 - x * 5, (x * y) % 50 + 30};
    return uint8_t(values[size_t(sample)]);
}

// One plane's (all planes' when plane is -1) samples of area, in the order
// a strip or tile holds them.
std::vector<uint8_t> cmykSamples(const QRect& area, int plane)
{
    std::vector<uint8_t> bytes;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Plane -1 runs through samples 0 to 3 of a pixel; plane 2 gives sample 2 alone.
            for (int s = std::max(plane, 0); s <= (plane < 0 ? 3 : plane); ++s)
                bytes.push_back(cmykSample(x, y, s));
        }
    }
    return bytes;
}

void setCommon(TIFF* tiff, QSize size, uint16_t samples, uint16_t photometric, uint16_t compression)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
}

// Where upright pixel (u, v) of the fixture lies as stored.
QPoint storedOf(int u, int v, uint16_t orientation)
{
    // The stored top row is the upright right side. The upright page is 21 wide, so upright (0, 0)
    // is stored at (0, 20) and upright (20, 0) at (0, 0).
    if (orientation == ORIENTATION_RIGHTTOP)
        return QPoint(v, TiffFixtures::kCmykSize.height() - 1 - u);
    // The stored top row is the upright left side, read from the bottom: upright (0, 0) is stored
    // at (36, 0).
    if (orientation == ORIENTATION_LEFTBOT)
        return QPoint(TiffFixtures::kCmykSize.width() - 1 - v, u);
    return QPoint(u, v);
}

} // namespace

namespace TiffFixtures {

QByteArray cmykProfile()
{
    // An ICC header takes 128 bytes; the 4 after it are the tag count, left at zero. ICC numbers
    // are big-endian whatever the machine.
    QByteArray icc(132, '\0');
    qToBigEndian<quint32>(quint32(icc.size()), icc.data());
    qToBigEndian<quint32>(0x04200000, icc.data() + 8);
    icc.replace(12, 4, "prtr");
    icc.replace(16, 4, "CMYK");
    icc.replace(20, 4, "Lab ");
    icc.replace(36, 4, "acsp");
    return icc;
}

bool writeCmykPages(const QString& path, const CmykPage& page)
{
    TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    setCommon(t, kCmykSize, 4, PHOTOMETRIC_SEPARATED, page.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, page.planar);
    TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    TIFFSetField(t, TIFFTAG_ORIENTATION, page.orientation);
    const QByteArray icc = cmykProfile();
    TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    // Interleaved samples need one pass, with -1 for all planes at once; separate planes need
    // four, each written whole before the next.
    const int firstPlane = page.planar == PLANARCONFIG_SEPARATE ? 0 : -1;
    const int lastPlane = page.planar == PLANARCONFIG_SEPARATE ? 3 : -1;
    const uint32_t width = uint32_t(kCmykSize.width());
    const uint32_t height = uint32_t(kCmykSize.height());
    if (page.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    } else {
        // 21 rows in strips of 5 leave a last strip of a single row.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 5);
    }
    for (int plane = firstPlane; plane <= lastPlane; ++plane) {
        const uint16_t sample = uint16_t(std::max(plane, 0));
        // Tiles start at x 0, 16 and 32 and at y 0 and 16, six to a plane; without tiles x takes
        // one step and each row is one scanline.
        for (uint32_t y = 0; y < height; y += page.tiled ? 16 : 1) {
            for (uint32_t x = 0; x < width; x += page.tiled ? 16 : width) {
                // Past the page's edge a tile holds the samples the formula
                // gives there.
                auto part = cmykSamples(
                    QRect(int(x), int(y), page.tiled ? 16 : int(width), page.tiled ? 16 : 1),
                    plane);
                if (page.tiled ? TIFFWriteTile(t, part.data(), x, y, 0, sample) < 0
                               : TIFFWriteScanline(t, part.data(), y, sample) != 1)
                    return false;
            }
        }
    }
    // This closes the first page; the fields set from here on belong to a new one, so the common
    // ones are set again.
    if (!TIFFWriteDirectory(t))
        return false;
    setCommon(t, {10, 8}, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
    std::vector<uint8_t> grey(10);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 10; ++x)
            grey[x] = uint8_t(x * 20 + y);
        if (TIFFWriteScanline(t, grey.data(), y, 0) != 1)
            return false;
    }
    return TIFFWriteDirectory(t);
}

QString cmykCutDiffers(const QString& path, const QRect& kept, uint16_t orientation)
{
    TiffPtr tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff)
        return QStringLiteral("not a TIFF");
    TIFF* t = tiff.get();
    uint16_t photometric = 0, samples = 0, bits = 0, inkSet = 0, fileOrientation = 0;
    uint32_t width = 0, height = 0;
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    // The defaulted calls fill in the TIFF default where a file leaves the tag out, so an absent
    // orientation counts as top-left.
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &fileOrientation);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    // Checked before any row is read, as the loop below takes four bytes for each pixel.
    if (photometric != PHOTOMETRIC_SEPARATED || samples != 4 || bits != 8 || inkSet != INKSET_CMYK)
        return QStringLiteral("photometric %1, %2 samples of %3 bits, ink set %4")
            .arg(photometric)
            .arg(samples)
            .arg(bits)
            .arg(inkSet);
    if (fileOrientation != ORIENTATION_TOPLEFT || QSize(int(width), int(height)) != kept.size())
        return QStringLiteral("orientation %1, %2 × %3")
            .arg(fileOrientation)
            .arg(width)
            .arg(height);
    uint32_t iccSize = 0;
    const char* icc = nullptr;
    // The bytes belong to libtiff and are copied for the comparison; a missing tag ends the test
    // before icc is used.
    if (!TIFFGetField(t, TIFFTAG_ICCPROFILE, &iccSize, &icc) ||
        QByteArray(icc, qsizetype(iccSize)) != cmykProfile())
        return QStringLiteral("not the source's profile");
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(t)));
    for (int v = 0; v < kept.height(); ++v) {
        if (TIFFReadScanline(t, row.data(), uint32_t(v), 0) != 1)
            return QStringLiteral("row %1 unreadable").arg(v);
        for (int u = 0; u < kept.width(); ++u) {
            // The offset of kept is upright, so it is added before the turn: for right-top and
            // kept at (5, 4), the first pixel is stored at (4, 15).
            const QPoint at = storedOf(kept.x() + u, kept.y() + v, orientation);
            for (int s = 0; s < 4; ++s) {
                if (row[size_t(u) * 4 + size_t(s)] != cmykSample(at.x(), at.y(), s))
                    return QStringLiteral("%1, %2 sample %3").arg(u).arg(v).arg(s);
            }
        }
    }
    return {};
}

} // namespace TiffFixtures
