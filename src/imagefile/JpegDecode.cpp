// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegDecode.h"

#include "imagefile/NativePath.h"
#include "JpegErrors.h"
#include "PixelMemory.h"

#include <QColorSpace>

namespace {

using ImageFile::JpegErrors::ErrorJump;

// RGB32 is a native-endian 0xffRRGGBB word, so its bytes in memory run B, G, R, A on a
// little-endian machine and A, R, G, B on a big-endian one. The layouts with an A make
// libjpeg-turbo fill that byte with 0xFF.
constexpr J_COLOR_SPACE kRgb32Layout =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// The decompressor and its file, torn down however the decode ends; bytes
// in memory instead when there is no file.
struct Decompression
{
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    std::FILE* file = nullptr;
    // Borrowed: the array behind the view has to outlive the decode.
    QByteArrayView bytes;

    explicit Decompression(std::FILE* opened) : file(opened) { create(); }
    explicit Decompression(QByteArrayView held) : bytes(held) { create(); }
    ~Decompression()
    {
        jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
    // A copy would close the file twice, and its info.err would still point at the errors of the
    // first object.
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

private:
    void create()
    {
        info.err = ImageFile::JpegErrors::jumping(errors);
        jpeg_create_decompress(&info);
    }
};

// Only plain C data lives between setjmp and a jump back to it.
bool readHeader(Decompression& d)
{
    // A libjpeg error lands here a second time with a nonzero value. Each function that calls the
    // decoder sets its own target, since a jump into a function that has already returned is
    // undefined.
    if (setjmp(d.errors.jump) != 0)
        return false;
    if (d.file)
        jpeg_stdio_src(&d.info, d.file);
    else
        jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(d.bytes.data()),
                     static_cast<unsigned long>(d.bytes.size()));
    // Asked for before the header is read, as that is when these markers go by; 0xFFFF keeps them
    // whole.
    jpeg_save_markers(&d.info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        d.info.out_color_space = kRgb32Layout;
        break;
    default:
        // CMYK and YCCK: Qt's reader has its own conversion for those.
        return false;
    }
    // Gives the output size without starting the decode, so decoded() can test the limit before
    // any pixels are allocated.
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

bool readRows(Decompression& d, uchar* pixels, std::size_t bytesPerLine)
{
    if (setjmp(d.errors.jump) != 0)
        return false;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        // Rows are spaced by the image's padded line length, not by its width: a grey image 5
        // pixels wide has 8-byte lines, so row 3 starts at byte 24.
        JSAMPROW row = pixels + bytesPerLine * d.info.output_scanline;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&d.info);
    return true;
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
            // "Author: Ann" has its colon at 6 and first space at 7, so the key is "Author". In
            // "Taken at: noon" the space at 5 comes before the colon at 8, so the whole text
            // becomes the description.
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
    // Unit 1 is dots per inch: 300 gives 100 * 300 / 2.54, cut to 11811 per metre. Unit 2 is dots
    // per centimetre; any other value states only a pixel shape, so the image's resolution is left
    // alone.
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

std::optional<QImage> decoded(Decompression& d, std::int64_t limitBytes)
{
    if (!readHeader(d))
        return std::nullopt;
    const QImage::Format format =
        d.info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    const QSize size(int(d.info.output_width), int(d.info.output_height));
    const std::optional<std::int64_t> bytes = ImageFile::PixelMemory::bytesFor(size, format);
    // Exactly limitBytes still passes. A 6000 x 4000 photo needs 96,000,000 bytes as RGB32 and
    // 24,000,000 as grey.
    if (!bytes || *bytes > limitBytes)
        return std::nullopt;
    QImage image = ImageFile::PixelMemory::image(size, format);
    if (image.isNull())
        return std::nullopt;
    // Before the rows: finishing the decode frees the saved markers.
    takeMetadata(d.info, image);
    // The image has no other copy yet, so bits() detaches nothing and the rows land in the memory
    // just allocated. If a row fails, the partly filled image is dropped.
    if (!readRows(d, image.bits(), std::size_t(image.bytesPerLine())))
        return std::nullopt;
    return image;
}

} // namespace

namespace ImageFile::JpegDecode {

std::optional<QImage> decode(const QString& path, std::int64_t limitBytes)
{
    // The "e" closes the descriptor on exec, so a child process does not inherit it.
    std::FILE* file = std::fopen(NativePath::toBytes(path).constData(), "rbe");
    if (!file)
        return std::nullopt;
    // From here d owns the file and closes it on every return.
    Decompression d(file);
    return decoded(d, limitBytes);
}

std::optional<QImage> decode(const QByteArray& jpeg, std::int64_t limitBytes)
{
    if (jpeg.isEmpty())
        return std::nullopt;
    // With parentheses instead of braces this line would declare a function.
    Decompression d{QByteArrayView(jpeg)};
    return decoded(d, limitBytes);
}

} // namespace ImageFile::JpegDecode
