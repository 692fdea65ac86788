// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "imagefile/SourceTraits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// TIFF written through libtiff directly: Qt's writer writes one page with
// only the tags it knows, so a file saved over would lose its later pages
// and its colorimetry. The first page is the trimmed image in the layout
// nearest the source's (a CMYK one cut from the source's own samples, which
// Qt holds only as RGB); every later page is copied from the source file as
// it is, its tags and its compressed strips or tiles, never decoded, so a
// JPEG-coded page loses nothing either. libtiff's messages go to the caller,
// never to the terminal.
namespace ImageFile::TiffWriter {

// The pages of the TIFF at path, as encode counts them; 1 when it cannot
// be read. Counted by libtiff directly, whose warnings about the tags of
// later pages would otherwise reach the terminal.
int pageCount(const QString& path);

// image as a TIFF file: its first page the image, in 1 bit, 8 or 16 bits of
// grey, 8-bit palette, or RGB with or without alpha at 8 or 16 bits or in
// floating point, as image's format holds, or where source.cut says which
// part of the source's first page image is and that page is CMYK (8 or 16
// bits, four inks), that part's own samples, upright, with the source's
// profile bytes; LZW with the horizontal predictor
// (Deflate, or CCITT Group 4 for one bit, where the source's first page used
// it); its colour profile, and from the source's first page the byte order,
// resolution, WhitePoint and PrimaryChromaticities; then the source's Exif
// and XMP as Metadata::insert writes them, upright for image's size; then
// pages 2 to source.pageCount of the TIFF at source.path, unchanged. Fails
// (EncodeFailed) when libtiff does or a later page cannot be copied, and is
// Refused for a later page whose copy would lose part of it; the reason in
// one line.
Result<QByteArray> encode(const QImage& image, const SourceTraits& source);

} // namespace ImageFile::TiffWriter
