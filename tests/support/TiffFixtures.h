// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <tiffio.h>

// TIFF files of CMYK samples, which Qt reads only as RGB, and the check
// that a file's first page holds them still.
namespace TiffFixtures {

// An 8-bit CMYK first page, 37 × 21: paper (no ink) around artwork whose
// samples say where they lie; then an 8-bit grey page of 10 × 8. libtiff's
// RGBA reading, which Qt's reader uses for CMYK, takes no 16-bit CMYK.
struct CmykPage
{
    uint16_t planar = PLANARCONFIG_CONTIG;
    bool tiled = false;
    uint16_t compression = COMPRESSION_LZW;
    uint16_t orientation = ORIENTATION_TOPLEFT;
};

inline const QSize kCmykSize{37, 21};
inline const QRect kCmykArt{3, 2, 30, 17};

// The header of a CMYK output profile, which the first page carries.
QByteArray cmykProfile();

bool writeCmykPages(const QString& path, const CmykPage& page = {});

// Why the first page of the TIFF at path is not the CMYK samples of the
// fixture's rectangle kept (upright for orientation, which may be
// top-left, right-top or left-bottom) with its profile, written upright;
// empty when it is.
QString cmykCutDiffers(const QString& path, const QRect& kept,
                       uint16_t orientation = ORIENTATION_TOPLEFT);

} // namespace TiffFixtures
