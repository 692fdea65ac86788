// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngDecode.h"

#include "PixelMemory.h"

#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <QColorSpace>
#include <QSysInfo>
#include <vector>

namespace {

// The colour table an indexed image is given, besides the format.
enum class Table {
    None,
    Mono,    // a 1-bit grey file: white first, then black (the bits are inverted)
    Grey,    // grey levels spread over 0 to 255
    Palette, // the file's palette
};

struct Layout
{
    QImage::Format format = QImage::Format_Invalid;
    Table table = Table::None;
    int greyLevels = 0;
};

// The read struct and its two infos (before and after the pixels), torn
// down however the decode ends.
struct Reading
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;

    Reading();
    ~Reading() { png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

[[noreturn]] void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Qt's reader logs warnings under a category that is off; so are they here.
void ignore(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    while (length > 0) {
        const qint64 read = device->read(reinterpret_cast<char*>(data), qint64(length));
        if (read <= 0)
            png_error(png, "read error");
        data += read;
        length -= std::size_t(read);
    }
}

Reading::Reading()
{
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (!png)
        return;
    info = png_create_info_struct(png);
    end = png_create_info_struct(png);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As Qt's reader: accepts the files whose zlib stream claims a window
    // smaller than it uses.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
}

// Only plain C data lives between each setjmp and a jump back to it.
bool readInfo(png_structp png, png_infop info, QIODevice* device)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, device, readBytes);
    png_read_info(png, info);
    return true;
}

// Sets the transformations that give the file in the format Qt's reader
// gives (see formatOf), in the order it sets them (its byte swaps come
// after the update), and says which colour table goes with it. False for
// what is left to Qt's reader.
bool chooseLayout(png_structp png, png_infop info, Layout& layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    png_set_interlace_handling(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_GRAY) {
        if (depth == 1) {
            png_set_invert_mono(png);
            png_read_update_info(png, info);
            layout.table = Table::Mono;
        } else if (depth == 16) {
            if (transparency) {
                png_set_expand(png);
                png_set_gray_to_rgb(png);
            }
            png_read_update_info(png, info);
            png_set_swap(png);
        } else if (depth == 8 && !transparency) {
            png_set_expand(png);
            png_read_update_info(png, info);
        } else {
            if (depth < 8)
                png_set_packing(png);
            png_read_update_info(png, info);
            layout.table = Table::Grey;
            layout.greyLevels = depth < 8 ? 1 << depth : 256;
        }
    } else if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &palette, &count) || count > 256)
            return false;
        if (depth != 1)
            png_set_packing(png);
        png_read_update_info(png, info);
        layout.table = Table::Palette;
    } else if (depth == 16) {
        // Qt's reader gives a 16-bit RGB file with a transparent colour
        // three samples a pixel in a four-sample image; what it makes of
        // that is its own.
        if (type == PNG_COLOR_TYPE_RGB && transparency)
            return false;
        if (layout.format == QImage::Format_RGBX64)
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        if (!(type & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        png_set_swap(png);
    } else {
        png_set_expand(png);
        if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (layout.format == QImage::Format_RGB32)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
    }
    return true;
}

bool readPixels(png_structp png, png_infop end, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, end);
    return true;
}

void setColourTable(png_structp png, png_infop info, const Layout& layout, QImage& image)
{
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    const bool transparency = png_get_tRNS(png, info, &alphas, &alphaCount, &transparent) != 0;
    switch (layout.table) {
    case Table::None:
        return;
    case Table::Mono:
        image.setColorCount(2);
        image.setColor(1, qRgb(0, 0, 0));
        image.setColor(0, qRgb(255, 255, 255));
        if (transparency && transparent) {
            if (transparent->gray == 0)
                image.setColor(1, qRgba(0, 0, 0, 0));
            else if (transparent->gray == 1)
                image.setColor(0, qRgba(255, 255, 255, 0));
        }
        return;
    case Table::Grey: {
        const int levels = layout.greyLevels;
        image.setColorCount(levels);
        for (int i = 0; i < levels; ++i) {
            const int c = i * 255 / (levels - 1);
            image.setColor(i, qRgba(c, c, c, 0xff));
        }
        if (transparency && transparent && transparent->gray < levels)
            image.setColor(transparent->gray, 0);
        return;
    }
    case Table::Palette: {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        image.setColorCount(image.format() == QImage::Format_Mono ? 2 : count);
        const int entries = std::min(count, image.colorCount());
        const int alphaEntries = transparency && alphas ? std::min(alphaCount, entries) : 0;
        for (int i = 0; i < entries; ++i) {
            const png_color& c = palette[i];
            image.setColor(i, qRgba(c.red, c.green, c.blue, i < alphaEntries ? alphas[i] : 0xff));
        }
        return;
    }
    }
}

// Qt's reader sets an index past the palette to 0.
void clampIndices(QImage& image)
{
    const int colours = image.colorCount();
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] >= colours)
                row[x] = 0;
        }
    }
}

void takeTexts(png_structp png, png_infop info, QImage& image)
{
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text& text = texts[i];
        const QString value = text.itxt_length > 0
                                  ? QString::fromUtf8(text.text, qsizetype(text.itxt_length))
                                  : QString::fromLatin1(text.text, qsizetype(text.text_length));
        image.setText(QString::fromLatin1(text.key), value);
    }
}

// Which chunk decided the colour space: a profile before sRGB before a
// gamma, whatever their order in the file.
enum class ColourSource { None, Srgb, Profile };

// The colour space Qt's reader gives the file, or false where this does not
// follow it with certainty: a profile with no description of its own
// (named from its chunk through Qt's private data) and a gamma, with or
// without primaries, that no profile or sRGB chunk overrides.
bool colourSpaceOf(png_structp png, png_infop info, QColorSpace& colourSpace)
{
    ColourSource source = ColourSource::None;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0) {
        QColorSpace fromProfile = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length)));
        if (fromProfile.isValid()) {
            if (fromProfile.description().isEmpty())
                return false;
            colourSpace = std::move(fromProfile);
            source = ColourSource::Profile;
        }
    }
    int intent = -1;
    if (source != ColourSource::Profile && png_get_sRGB(png, info, &intent) != 0 && intent >= 0 &&
        intent <= 3) {
        colourSpace = QColorSpace(QColorSpace::SRgb);
        source = ColourSource::Srgb;
    }
    double gamma = 0.0;
    if (source == ColourSource::None && png_get_gAMA(png, info, &gamma) != 0 && gamma > 0.0)
        return false;
    return true;
}

} // namespace

namespace ImageFile::PngDecode {

std::optional<QImage::Format> formatOf(int colourType, int bitDepth, bool transparency)
{
    using Format = QImage::Format;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        if (bitDepth == 1)
            return Format::Format_Mono;
        if (bitDepth == 2 || bitDepth == 4)
            return Format::Format_Indexed8;
        if (bitDepth == 8)
            return transparency ? Format::Format_Indexed8 : Format::Format_Grayscale8;
        if (bitDepth == 16)
            return transparency ? Format::Format_RGBA64 : Format::Format_Grayscale16;
        return std::nullopt;
    case PNG_COLOR_TYPE_RGB:
        if (bitDepth == 8)
            return transparency ? Format::Format_ARGB32 : Format::Format_RGB32;
        if (bitDepth == 16)
            return transparency ? Format::Format_RGBA64 : Format::Format_RGBX64;
        return std::nullopt;
    case PNG_COLOR_TYPE_PALETTE:
        if (bitDepth == 1)
            return Format::Format_Mono;
        if (bitDepth == 2 || bitDepth == 4 || bitDepth == 8)
            return Format::Format_Indexed8;
        return std::nullopt;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (bitDepth == 8)
            return Format::Format_ARGB32;
        if (bitDepth == 16)
            return Format::Format_RGBA64;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QImage> decode(QIODevice& device, std::int64_t limitBytes)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return std::nullopt;
    Reading reading;
    if (!reading.info || !reading.end || !readInfo(reading.png, reading.info, &device))
        return std::nullopt;
    QColorSpace colourSpace;
    if (!colourSpaceOf(reading.png, reading.info, colourSpace))
        return std::nullopt;
    const std::optional<QImage::Format> format = formatOf(
        png_get_color_type(reading.png, reading.info), png_get_bit_depth(reading.png, reading.info),
        png_get_valid(reading.png, reading.info, PNG_INFO_tRNS) != 0);
    if (!format)
        return std::nullopt;
    Layout layout;
    layout.format = *format;
    if (!chooseLayout(reading.png, reading.info, layout))
        return std::nullopt;
    const QSize size(int(png_get_image_width(reading.png, reading.info)),
                     int(png_get_image_height(reading.png, reading.info)));
    const std::optional<std::int64_t> bytes = PixelMemory::bytesFor(size, layout.format);
    if (!bytes || *bytes > limitBytes)
        return std::nullopt;
    // Allocated as Qt's reader allocates it, which the decode's cost counts.
    QImage image(size, layout.format);
    if (image.isNull() ||
        png_get_rowbytes(reading.png, reading.info) > std::size_t(image.bytesPerLine()))
        return std::nullopt;
    setColourTable(reading.png, reading.info, layout, image);
    std::vector<png_bytep> rows(std::size_t(size.height()));
    for (int y = 0; y < size.height(); ++y)
        rows[std::size_t(y)] = image.scanLine(y);
    if (!readPixels(reading.png, reading.end, rows.data()))
        return std::nullopt;

    image.setDotsPerMeterX(int(png_get_x_pixels_per_meter(reading.png, reading.info)));
    image.setDotsPerMeterY(int(png_get_y_pixels_per_meter(reading.png, reading.info)));
    png_int_32 offsetX = 0;
    png_int_32 offsetY = 0;
    int unit = PNG_OFFSET_PIXEL;
    png_get_oFFs(reading.png, reading.info, &offsetX, &offsetY, &unit);
    if (unit == PNG_OFFSET_PIXEL)
        image.setOffset(QPoint(offsetX, offsetY));
    if (layout.table == Table::Palette && image.format() == QImage::Format_Indexed8)
        clampIndices(image);
    takeTexts(reading.png, reading.info, image);
    takeTexts(reading.png, reading.end, image);
    if (colourSpace.isValid())
        image.setColorSpace(colourSpace);
    return image;
}

} // namespace ImageFile::PngDecode
