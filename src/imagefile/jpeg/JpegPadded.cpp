// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegPadded.h"

#include "JpegErrors.h"
#include "JpegOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <QColorSpace>
#include <QCoreApplication>
#include <QMap>
#include <vector>

namespace {

using ImageFile::JpegErrors::ErrorJump;

// Rows handed to libjpeg at once: its 4:2:0 sampling works on 16.
constexpr int kBand = 16;

// The longest comment Qt's writer keeps of a text.
constexpr qsizetype kMaxComment = 65530;

// RGB32's bytes, as libjpeg names their order, the fourth ignored.
constexpr J_COLOR_SPACE kRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

Failure encodeFailure()
{
    return Failure(Failure::Kind::EncodeFailed,
                   QCoreApplication::translate("ImageFile", "the encoder failed"));
}

// The image's texts as Qt's writer puts them in comments: "Key: value",
// in the order of the keys.
std::vector<QByteArray> commentsOf(const QImage& image)
{
    QMap<QString, QString> texts;
    for (const QString& key : image.textKeys()) {
        if (!key.isEmpty())
            texts.insert(key, image.text(key));
    }
    std::vector<QByteArray> comments;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        QByteArray comment = it.key().toUtf8() + ": " + it.value().toUtf8();
        comment.truncate(kMaxComment);
        comments.push_back(std::move(comment));
    }
    return comments;
}

// The resolution as Qt's writer states it: in dots per inch or per
// centimetre, whichever of the two rounds the image's dots per metre less.
void setDensity(jpeg_compress_struct& info, const QImage& image)
{
    const double x = image.dotsPerMeterX();
    const double y = image.dotsPerMeterY();
    const auto off = [](double value) { return std::abs(value - double(qRound(value))); };
    const double offInch = off(x * 2.54 / 100.) + off(y * 2.54 / 100.);
    const double offCm = (off(x / 100.) + off(y / 100.)) * 2.54;
    if (offInch < offCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(x * 2.54 / 100.));
        info.Y_density = UINT16(qRound(y * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((image.dotsPerMeterX() + 50) / 100);
        info.Y_density = UINT16((image.dotsPerMeterY() + 50) / 100);
    }
}

// The rows of one band: the fill beside the cut set once, the cut's part
// of each row copied in for every band, pointers to a row of fill alone
// above and below it.
struct Rows
{
    std::vector<JSAMPLE> band;
    std::vector<JSAMPLE> fillRow;
    JSAMPROW pointers[kBand];
};

// What the coding reads, all made before libjpeg may jump: only plain data
// lives between its setjmp and a jump back to it.
struct Coding
{
    jpeg_compress_struct info{};
    ErrorJump errors{};
    ImageFile::JpegOutput::Output output;

    Coding()
    {
        info.err = ImageFile::JpegErrors::jumping(errors);
        jpeg_create_compress(&info);
    }
    ~Coding() { jpeg_destroy_compress(&info); }
    Coding(const Coding&) = delete;
    Coding& operator=(const Coding&) = delete;
};

// One canvas row of pixels of the given size, all fill.
void fillPixels(JSAMPLE* row, int count, int pixelBytes, QRgb fill)
{
    if (pixelBytes == 1) {
        std::memset(row, qRed(fill), std::size_t(count));
        return;
    }
    std::fill_n(reinterpret_cast<QRgb*>(row), count, fill);
}

// Row y of cut as canvas pixels: copied, or grey widened to RGB32 as
// QImage::convertToFormat widens it.
void copyCutRow(JSAMPLE* to, const QImage& cut, int y, int pixelBytes)
{
    const uchar* from = cut.constScanLine(y);
    const int width = cut.width();
    if (pixelBytes == 1 || cut.format() == QImage::Format_RGB32) {
        std::memcpy(to, from, std::size_t(width) * std::size_t(pixelBytes));
        return;
    }
    auto* pixels = reinterpret_cast<QRgb*>(to);
    for (int x = 0; x < width; ++x)
        pixels[x] = qRgb(from[x], from[x], from[x]);
}

bool writeAll(Coding& c, const QImage& cut, QSize size, QPoint at, Rows& rows,
              const std::vector<QByteArray>& comments, const QByteArray& profile, bool grey)
{
    if (setjmp(c.errors.jump) != 0)
        return false;
    jpeg_start_compress(&c.info, TRUE);
    for (const QByteArray& comment : comments)
        jpeg_write_marker(&c.info, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.constData()),
                          unsigned(comment.size()));
    if (!grey && !profile.isEmpty())
        jpeg_write_icc_profile(&c.info, reinterpret_cast<const JOCTET*>(profile.constData()),
                               unsigned(profile.size()));
    const std::size_t rowBytes = rows.band.size() / kBand;
    const int pixelBytes = grey ? 1 : 4;
    const std::size_t left = std::size_t(at.x()) * std::size_t(pixelBytes);
    while (c.info.next_scanline < c.info.image_height) {
        const int first = int(c.info.next_scanline);
        const int count = std::min(kBand, size.height() - first);
        for (int i = 0; i < count; ++i) {
            const int cutY = first + i - at.y();
            if (cutY < 0 || cutY >= cut.height()) {
                rows.pointers[i] = rows.fillRow.data();
                continue;
            }
            JSAMPLE* row = rows.band.data() + std::size_t(i) * rowBytes;
            copyCutRow(row + left, cut, cutY, pixelBytes);
            rows.pointers[i] = row;
        }
        jpeg_write_scanlines(&c.info, rows.pointers, JDIMENSION(count));
    }
    jpeg_finish_compress(&c.info);
    return true;
}

} // namespace

namespace ImageFile::JpegPadded {

bool takes(const QImage& cut)
{
    return cut.format() == QImage::Format_RGB32 || cut.format() == QImage::Format_Grayscale8;
}

Result<QByteArray> encode(const QImage& cut, QSize size, QPoint at, QRgb fill, int quality)
{
    if (!takes(cut) || cut.isNull() || !QRect(QPoint(), size).contains(QRect(at, cut.size())))
        return encodeFailure();
    fill |= 0xFF000000u;
    const bool greyFill = qRed(fill) == qGreen(fill) && qGreen(fill) == qBlue(fill);
    const bool grey = cut.format() == QImage::Format_Grayscale8 && greyFill;
    const int pixelBytes = grey ? 1 : 4;

    Rows rows;
    const std::size_t rowBytes = std::size_t(size.width()) * std::size_t(pixelBytes);
    rows.band.resize(rowBytes * kBand);
    rows.fillRow.resize(rowBytes);
    fillPixels(rows.fillRow.data(), size.width(), pixelBytes, fill);
    for (int i = 0; i < kBand; ++i)
        std::memcpy(rows.band.data() + std::size_t(i) * rowBytes, rows.fillRow.data(), rowBytes);
    const std::vector<QByteArray> comments = commentsOf(cut);
    const QByteArray profile = cut.colorSpace().iccProfile();

    Coding c;
    // About a byte a pixel of the cut at this quality; the fill costs
    // next to nothing.
    if (!c.output.attach(c.info, std::size_t(cut.width()) * std::size_t(cut.height())))
        return encodeFailure();
    c.info.image_width = JDIMENSION(size.width());
    c.info.image_height = JDIMENSION(size.height());
    c.info.input_components = pixelBytes;
    c.info.in_color_space = grey ? JCS_GRAYSCALE : kRgb32;
    if (setjmp(c.errors.jump) != 0)
        return encodeFailure();
    jpeg_set_defaults(&c.info);
    setDensity(c.info, cut);
    jpeg_set_quality(&c.info, quality < 0 ? 75 : std::min(quality, 100), TRUE);
    if (!writeAll(c, cut, size, at, rows, comments, profile, grey))
        return encodeFailure();
    return c.output.take();
}

} // namespace ImageFile::JpegPadded
