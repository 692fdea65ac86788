// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegDecode.h"

#include "filesystem/NativePath.h"
#include "JpegErrors.h"
#include "Metadata.h"
#include "PixelMemory.h"

#include <algorithm>
#include <QColorSpace>
#include <vector>

namespace {

using ImageFile::JpegErrors::ErrorJump;

constexpr J_COLOR_SPACE kRgb32Layout =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// The decompressor and its file, torn down however the decode ends.
struct Decompression
{
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    std::FILE* file = nullptr;

    explicit Decompression(std::FILE* opened) : file(opened)
    {
        info.err = ImageFile::JpegErrors::jumping(errors);
        jpeg_create_decompress(&info);
    }
    ~Decompression()
    {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
    }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;
};

// The layout the image is decoded into, once the header is read; false for
// the colour spaces left to Qt's reader. The caller has set the jump.
bool chooseOutput(jpeg_decompress_struct& info)
{
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = kRgb32Layout;
        break;
    default:
        // CMYK and YCCK: Qt's reader has its own conversion for those.
        return false;
    }
    jpeg_calc_output_dimensions(&info);
    return true;
}

// Only plain C data lives between setjmp and a jump back to it.
bool readHeader(Decompression& d)
{
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_stdio_src(&d.info, d.file);
    jpeg_save_markers(&d.info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

bool readRows(Decompression& d, uchar* pixels, std::size_t bytesPerLine)
{
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = pixels + bytesPerLine * d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// The whole file absorbed into the coefficient buffer, which the output
// passes then read.
bool absorbCoefficients(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_start_decompress(&info);
    // The source never suspends: it holds the whole file, and ends one cut
    // short with an end marker of its own.
    int status = JPEG_SUSPENDED;
    do
        status = jpeg_consume_input(&info);
    while (status != JPEG_REACHED_EOI && status != JPEG_SUSPENDED);
    return true;
}

// One output pass from the coefficients, which gives the rows a plain
// decode gives; several may follow each other.
bool startPass(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_start_output(&info, info.input_scan_number);
    return true;
}

// The pass's next count rows, bytesPerLine apart from pixels on.
bool readPassRows(jpeg_decompress_struct& info, ErrorJump& errors, uchar* pixels,
                  std::size_t bytesPerLine, JDIMENSION count)
{
    if (setjmp(errors.jump) != 0)
        return false;
    for (JDIMENSION y = 0; y < count; ++y) {
        JSAMPROW row = pixels + bytesPerLine * y;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    return true;
}

bool finishPass(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_finish_output(&info);
    return true;
}

bool readBufferedRows(jpeg_decompress_struct& info, ErrorJump& errors, uchar* pixels,
                      std::size_t bytesPerLine)
{
    return absorbCoefficients(info, errors) && startPass(info, errors) &&
           readPassRows(info, errors, pixels, bytesPerLine, info.output_height) &&
           finishPass(info, errors);
}

// What Qt's reader takes from the header besides the pixels: the colour
// profile (its chunks in file order), the resolution and the comments, as
// "Key: value" texts or else as the description.
void takeMetadata(const jpeg_decompress_struct& info, QImage& image)
{
    constexpr qsizetype kIccHeader = 14; // "ICC_PROFILE\0", sequence, count
    constexpr qsizetype kShortestIccChunk = 128 + 4 + kIccHeader;
    QByteArray icc;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const auto* data = reinterpret_cast<const char*>(marker->data);
        const qsizetype length = qsizetype(marker->data_length);
        if (marker->marker == JPEG_COM) {
            const QString text = QString::fromLatin1(data, length);
            const qsizetype colon = text.indexOf(QLatin1String(": "));
            if (colon == -1 || text.indexOf(QLatin1Char(' ')) < colon)
                image.setText(QStringLiteral("Description"), text);
            else
                image.setText(text.left(colon), text.mid(colon + 2));
        } else if (marker->marker == JPEG_APP0 + 2 && length > kShortestIccChunk &&
                   QByteArrayView(data, 12) == QByteArrayView("ICC_PROFILE\0", 12)) {
            icc.append(data + kIccHeader, length - kIccHeader);
        }
    }
    if (!icc.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(icc));
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

// An image of rows rows as info's header asks for them (all of them for the
// whole picture), its metadata taken, or none when the whole picture does
// not fit limitBytes or the rows memory.
QImage imageFor(const jpeg_decompress_struct& info, std::int64_t limitBytes, JDIMENSION rows)
{
    const QImage::Format format =
        info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    const QSize size(int(info.output_width), int(info.output_height));
    const std::optional<std::int64_t> bytes = ImageFile::PixelMemory::bytesFor(size, format);
    if (!bytes || *bytes > limitBytes)
        return {};
    QImage image = ImageFile::PixelMemory::image(QSize(size.width(), int(rows)), format);
    // Before the rows: finishing the decode frees the saved markers.
    if (!image.isNull())
        takeMetadata(info, image);
    return image;
}

QImage imageFor(const jpeg_decompress_struct& info, std::int64_t limitBytes)
{
    return imageFor(info, limitBytes, info.output_height);
}

// The first rows of strip, over its memory.
QImage firstRows(const QImage& strip, int rows)
{
    if (rows == strip.height())
        return strip;
    QImage part(strip.constBits(), strip.width(), rows, strip.bytesPerLine(), strip.format());
    part.setColorSpace(strip.colorSpace());
    return part;
}

// One output pass, read a strip at a time into strip, each strip's rows
// handed to take(rows, first row's index) until it says stop.
template <typename Take>
bool readPassInStrips(jpeg_decompress_struct& info, ErrorJump& errors, QImage& strip, Take take)
{
    if (!startPass(info, errors))
        return false;
    const int height = int(info.output_height);
    for (int y = 0; y < height; y += strip.height()) {
        const int rows = std::min(strip.height(), height - y);
        if (!readPassRows(info, errors, strip.bits(), std::size_t(strip.bytesPerLine()),
                          JDIMENSION(rows)) ||
            !take(firstRows(strip, rows), y))
            return false;
    }
    return finishPass(info, errors);
}

// A pass of its own for the picture's top and bottom rows.
bool readEdgeRows(jpeg_decompress_struct& info, ErrorJump& errors, QImage& strip, QImage& top,
                  QImage& bottom)
{
    const int height = int(info.output_height);
    const bool read = readPassInStrips(info, errors, strip, [&](const QImage& rows, int y) {
        if (y == 0)
            top = rows.copy(0, 0, rows.width(), 1);
        if (y + rows.height() == height)
            bottom = rows.copy(0, rows.height() - 1, rows.width(), 1);
        return true;
    });
    return read && !top.isNull() && !bottom.isNull();
}

bool chosen(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (setjmp(errors.jump) != 0)
        return false;
    return chooseOutput(info);
}

// The coded data read to its end for what it says of itself, the pixels
// thrown away: for a file left to Qt's reader, which takes a damaged one
// as whole. At an eighth of the size the inverse transform is next to
// nothing; the data is decoded all the same. First the output's size, so
// the row's memory is had before the jump is set for the rows.
bool prepareCheck(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (setjmp(errors.jump) != 0)
        return false;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_CMYK;
    info.scale_num = 1;
    info.scale_denom = 8;
    info.do_fancy_upsampling = FALSE;
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool readThrough(jpeg_decompress_struct& info, ErrorJump& errors, JSAMPROW row)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

void checkCodedData(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (!prepareCheck(info, errors))
        return;
    std::vector<JSAMPLE> row(std::size_t(info.output_width) * std::size_t(info.output_components));
    readThrough(info, errors, row.data());
}

// A file of the colour spaces chooseOutput leaves to Qt's reader has its
// coded data checked first; errors then says whether it is damaged.
void checkLeftToQt(jpeg_decompress_struct& info, ErrorJump& errors)
{
    if (!errors.damaged && (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK))
        checkCodedData(info, errors);
}

ImageFile::JpegDecode::Outcome decoded(Decompression& d, std::int64_t limitBytes)
{
    if (!readHeader(d))
        return {QImage(), d.errors.damaged};
    const int orientation = ImageFile::JpegDecode::orientationOf(d.info);
    if (!chosen(d.info, d.errors)) {
        checkLeftToQt(d.info, d.errors);
        return {QImage(), d.errors.damaged, orientation};
    }
    QImage image = imageFor(d.info, limitBytes);
    if (image.isNull() || !readRows(d, image.bits(), std::size_t(image.bytesPerLine())))
        return {QImage(), d.errors.damaged, orientation};
    return {std::move(image), false, orientation};
}

} // namespace

namespace ImageFile::JpegDecode {

int orientationOf(const jpeg_decompress_struct& info)
{
    constexpr QByteArrayView kExifHeader("Exif\0\0", 6);
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        const QByteArrayView data(reinterpret_cast<const char*>(m->data),
                                  qsizetype(m->data_length));
        if (m->marker == JPEG_APP0 + 1 && data.startsWith(kExifHeader))
            return Metadata::orientation(data.sliced(kExifHeader.size()).toByteArray());
    }
    return 1;
}

Outcome decode(const QString& path, std::int64_t limitBytes)
{
    std::FILE* file = std::fopen(NativePath::toBytes(path).constData(), "rbe");
    if (!file)
        return {};
    Decompression d(file);
    return decoded(d, limitBytes);
}

std::optional<QImage> decodeKeepingBlocks(jpeg_decompress_struct& info,
                                          JpegErrors::ErrorJump& errors, std::int64_t limitBytes)
{
    if (!chosen(info, errors)) {
        checkLeftToQt(info, errors);
        return std::nullopt;
    }
    info.buffered_image = TRUE;
    QImage image = imageFor(info, limitBytes);
    if (image.isNull() ||
        !readBufferedRows(info, errors, image.bits(), std::size_t(image.bytesPerLine())))
        return std::nullopt;
    return image;
}

bool decodeKeepingBlocks(jpeg_decompress_struct& info, JpegErrors::ErrorJump& errors,
                         std::int64_t limitBytes, StripSink& sink, int stripRows)
{
    if (!chosen(info, errors)) {
        checkLeftToQt(info, errors);
        return false;
    }
    info.buffered_image = TRUE;
    QImage strip = imageFor(info, limitBytes,
                            std::min(JDIMENSION(std::max(stripRows, 1)), info.output_height));
    if (strip.isNull() || !absorbCoefficients(info, errors))
        return false;
    QImage top;
    QImage bottom;
    if (sink.needsEdgeRows() && !readEdgeRows(info, errors, strip, top, bottom))
        return false;
    const QSize stored(int(info.output_width), int(info.output_height));
    return sink.start(stored, top, bottom) &&
           readPassInStrips(info, errors, strip,
                            [&sink](const QImage& rows, int) { return sink.take(rows); });
}

} // namespace ImageFile::JpegDecode
