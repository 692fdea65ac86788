// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

// JPEG files written with libjpeg itself, so a test chooses the sampling,
// the scan order and the segments a file holds.
namespace JpegFixtures {

struct Segment
{
    int marker = 0; // JPEG_APP0 + n or JPEG_COM
    QByteArray data;
};

struct Encoding
{
    enum class Colour { Rgb, Grey, Cmyk };
    Colour colour = Colour::Rgb;
    QSize size{61, 43};
    int lumaH = 2; // luma sampling factors: 2 × 2 is 4:2:0, 1 × 1 is 4:4:4
    int lumaV = 2;
    bool progressive = false;
    // Progressive in exactly this many scans, 190 to 2090 for RGB: every
    // AC coefficient of every component in a band of its own, refined a
    // bit at a time, as a valid file may be. 0 for libjpeg's own script.
    int scans = 0;
    int orientation = 0; // none without an Exif block
    // Where the picture is; outside it every pixel is margin, so a trim
    // has edges to find. An empty rectangle fills the whole image.
    QRect art;
    QRgb margin = 0xFFFFFFFF;
    // MCUs between restart markers; 0 writes none.
    unsigned restartInterval = 0;
    bool icc = false;
    QByteArray comment;
    int dotsPerInch = 0;
    // Written after the segments above, as they are.
    QList<Segment> segments;
};

// The default encoding with the named fields changed.
template <class Change> Encoding encoding(Change change)
{
    Encoding result;
    change(result);
    return result;
}

// A little-endian TIFF block holding only the orientation, after "Exif\0\0".
QByteArray exifWithOrientation(int orientation);
// A big-endian one whose orientation is stored as a LONG rather than the
// SHORT the format names: read as no orientation, as Qt's JPEG reader and
// web browsers read it (exiv2 by itself would take it).
QByteArray exifWithLongOrientation(int orientation);

// A picture of bands, a ramp and grain, so every block and both chroma
// planes differ, coded as asked.
QByteArray encoded(const Encoding& encoding);
bool write(const QString& path, const Encoding& encoding);

// A decompressor reading jpeg, which must outlive it; libjpeg's own
// error handling ends the test on a fault.
class Reading
{
public:
    explicit Reading(const QByteArray& jpeg);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    jpeg_decompress_struct info{};

private:
    jpeg_error_mgr m_errors{};
};

// The APPn and COM segments of jpeg, in their order.
QList<Segment> segmentsOf(const QByteArray& jpeg);

} // namespace JpegFixtures

Q_DECLARE_METATYPE(JpegFixtures::Encoding)
