// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Small images and files the image-file tests make for themselves.
namespace ImageFixtures {

// A w × h image with a transparent margin of one pixel and an opaque
// gradient inside, so formats with and without alpha both have content.
QImage sample(int width, int height, QImage::Format format = QImage::Format_ARGB32);

// The colour of framed()'s art.
inline constexpr QRgb kFramedArt = qRgb(150, 20, 30);

// A size.width() × size.height() image filled with margin but for an opaque
// dark-red rectangle at art; an empty art leaves only the margin.
QImage framed(QSize size, QRect art, QColor margin = Qt::transparent);

// An opaque size.width() × size.height() image whose colours change up to
// every edge: artwork filling it, with no margin to trim at any tolerance.
QImage filling(QSize size);

// Where the pixels of image that are not wholly transparent lie; null for
// none.
QRect opaqueBox(const QImage& image);

// The image at path, its format read from its bytes; null when it does
// not decode.
QImage decoded(const QString& path);

// Where a padded picture differs from what the cut of source at kept,
// placed at at on it, with every other pixel exactly padded, would be: the
// first pixel that does not match, worded; empty when all do.
QString canvasMismatch(const QImage& written, const QImage& source, QRect kept, QPoint at,
                       QRgb padded);

// Writes image at path as a JPEG of that quality; false when that fails.
bool writeJpeg(const QImage& image, const QString& path, int quality);

// Writes image at path in the Qt format given; false when that fails.
bool write(const QImage& image, const QString& path, const char* qtFormat);

// image as Qt's own writer encodes it in the Qt format given, with its
// default settings; empty when that fails.
QByteArray encodedByQt(const QImage& image, const char* qtFormat);

// A PNG chunk of type holding body, its CRC right; its length field says
// statedLength when given, else the body's size.
QByteArray pngChunk(const QByteArray& type, const QByteArray& body,
                    std::optional<quint32> statedLength = std::nullopt);

// A complete PNG whose header claims width × height RGBA pixels while its
// data holds almost none: a decoder learns the size, then fails.
QByteArray pngClaiming(quint32 width, quint32 height);

// The sizes of the images a PNG of size stores: the image itself, or the
// seven reduced images of an interlaced one that are not empty.
QList<QSize> pngPasses(QSize size, bool interlaced);

// image as a PNG of one bit a pixel, grey (white where a pixel is light),
// made here rather than by a library's writer, as another program would.
QByteArray oneBitGreyPng(const QImage& image);

// A complete, valid PNG of width × height transparent RGBA pixels, height a
// multiple of 64, of about a thousandth of the image's size: an image over
// the decode limit that would decode without it.
QByteArray transparentPng(quint32 width, quint32 height);

// A HEIC file of one top-level image per size, each an opaque grey ramp
// coded by libheif's HEVC encoder; false when that fails.
bool writeHeifImages(const QString& path, const QList<QSize>& sizes);

// A HEIC file whose primary image is a grid, its boxes written here: the
// grid declares declared (its ispe) and gives output in its own data, and
// is rows × columns references to one tile item, which declares tile and
// whose parameter set says coded. The tile's data is a parameter set and
// no picture: enough for what is read before decoding, which is what these
// files are for.
struct HeifGrid
{
    QSize declared;
    QSize output;
    int rows = 1;
    int columns = 1;
    QSize tile;
    QSize coded;
    int references = -1; // rows × columns when negative
};
QByteArray heifGrid(const HeifGrid& grid);

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

// Gives the file at path the last name newName, raw bytes that need not be
// UTF-8 (Qt cannot name such a file itself); false when that fails.
bool renameToBytes(const QString& path, const QByteArray& newName);

// Removes folder and all it holds, names that are not UTF-8 included
// (QTemporaryDir leaves those and their folders behind).
void removeTree(const QString& folder);

} // namespace ImageFixtures
