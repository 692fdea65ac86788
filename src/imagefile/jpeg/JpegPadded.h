// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

// A cut placed on a larger canvas, coded as JPEG a band of rows at a time,
// each row put together from the fill and the cut's own row: the canvas is
// never held, and the cut may be a view into the decoded image. The file is
// the one Qt's JPEG writer makes of that canvas, byte for byte: the JFIF
// header with the cut's resolution, its texts as comments, its colour
// profile, baseline tables at the quality, 4:2:0 sampling, standard
// Huffman tables.
namespace ImageFile::JpegPadded {

// Whether encode takes cut: the layouts a JPEG decodes to, 32-bit RGB and
// 8-bit grey.
bool takes(const QImage& cut);

// cut with its top-left pixel at `at` on a canvas of size, the rest fill
// (opaque), coded at quality (0 to 100; Qt's 75 when below 0). Grey when
// the cut is grey and so is the fill, else in colour. Fails (EncodeFailed)
// for a cut that does not fit the canvas or a layout it does not take, and
// when libjpeg or the memory does.
Result<QByteArray> encode(const QImage& cut, QSize size, QPoint at, QRgb fill, int quality);

} // namespace ImageFile::JpegPadded
