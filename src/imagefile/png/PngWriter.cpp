// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngWriter.h"

#include "PngDeflate.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <QColorSpace>
#include <QSysInfo>
#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace {

// How a QImage row maps onto a PNG row; libpng reorders and drops bytes
// on its own copy of each row.
struct Layout
{
    int colorType;
    int bitDepth;
    bool bgr;    // blue first in memory (Qt's 32-bit formats, little-endian)
    bool filler; // a padding channel PNG does not store
    bool swap16; // 16-bit samples in host order, PNG's are big-endian
};

std::optional<Layout> layoutOf(const QImage& image)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return std::nullopt;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return Layout{PNG_COLOR_TYPE_GRAY, 8, false, false, false};
    case QImage::Format_Grayscale16:
        return Layout{PNG_COLOR_TYPE_GRAY, 16, false, false, true};
    case QImage::Format_RGB32:
        return Layout{PNG_COLOR_TYPE_RGB, 8, true, true, false};
    case QImage::Format_ARGB32:
        return Layout{PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, false};
    case QImage::Format_RGBX64:
        return Layout{PNG_COLOR_TYPE_RGB, 16, false, true, true};
    case QImage::Format_RGBA64:
        return Layout{PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, true};
    default:
        return std::nullopt;
    }
}

int channelsOf(const Layout& layout)
{
    return (layout.colorType & PNG_COLOR_MASK_COLOR ? 3 : 1) +
           (layout.colorType & PNG_COLOR_MASK_ALPHA ? 1 : 0);
}

// The bytes of one PNG row, filter byte not counted.
std::size_t pngRowBytes(const QImage& image, const Layout& layout)
{
    return std::size_t(image.width()) * std::size_t(channelsOf(layout) * layout.bitDepth / 8);
}

// One image row in PNG's order, as libpng's transforms (png_set_bgr,
// png_set_filler, png_set_swap) make it.
void packRow(const Layout& layout, int width, const uchar* in, uchar* out)
{
    const int channels = channelsOf(layout);
    if (layout.bitDepth == 8) {
        if (!layout.bgr) {
            memcpy(out, in, std::size_t(width));
            return;
        }
        for (int x = 0; x < width; ++x, in += 4, out += channels) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            if (!layout.filler)
                out[3] = in[3];
        }
        return;
    }
    const int stored = channels + (layout.filler ? 1 : 0);
    for (int x = 0; x < width; ++x, in += 2 * stored) {
        for (int c = 0; c < channels; ++c, out += 2)
            qToBigEndian(qFromUnaligned<quint16>(in + 2 * c), out);
    }
}

// Rows [first, end) packed and filtered with Up, each after its filter
// byte, as libpng filters them: the row above the first is all zeros.
void filterUp(const QImage& image, const Layout& layout, int first, int end, uchar* out)
{
    const std::size_t rowBytes = pngRowBytes(image, layout);
    std::vector<uchar> above(rowBytes, 0);
    std::vector<uchar> row(rowBytes);
    if (first > 0)
        packRow(layout, image.width(), image.constScanLine(first - 1), above.data());
    for (int y = first; y < end; ++y, out += rowBytes + 1) {
        packRow(layout, image.width(), image.constScanLine(y), row.data());
        out[0] = PNG_FILTER_VALUE_UP;
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = uchar(row[i] - above[i]);
        above.swap(row);
    }
}

// One text entry as libpng takes it: tEXt/zTXt in Latin-1, or iTXt in
// UTF-8 when the value holds what Latin-1 text may not, compressed from 40
// characters on, as Qt's writer decides.
struct TextEntry
{
    QByteArray key;
    QByteArray value;
    QByteArray languageKey; // iTXt only
    int compression;
};

bool needsInternationalText(const QString& value)
{
    for (const QChar c : value) {
        const uchar cell = c.cell();
        if (c.row() != 0 || (cell < 0x20 && cell != '\n') || (cell > 0x7e && cell < 0xa0))
            return true;
    }
    return false;
}

std::vector<TextEntry> textOf(const QImage& image)
{
    std::vector<TextEntry> entries;
    const QStringList keys = image.textKeys();
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        const QString value = image.text(key);
        const bool compressed = value.size() >= 40;
        TextEntry entry;
        entry.key = QStringView(key).left(79).toLatin1();
        if (needsInternationalText(value)) {
            entry.value = value.toUtf8();
            entry.languageKey = key.toUtf8();
            entry.compression = compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
        } else {
            entry.value = value.toLatin1();
            entry.compression = compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Everything the chunks need, made before libpng runs: its errors jump
// out of writeFile, past any destructor that would run there.
struct Prepared
{
    Layout layout;
    QByteArray profileName;
    QByteArray profile;
    std::vector<TextEntry> text;
    std::vector<png_text> textChunks;
};

Prepared prepare(const QImage& image, const Layout& layout)
{
    Prepared prepared{layout, {}, {}, textOf(image), {}};
    if (const QColorSpace colorSpace = image.colorSpace(); colorSpace.isValid()) {
        prepared.profile = colorSpace.iccProfile();
        prepared.profileName = colorSpace.description().toLatin1();
        if (prepared.profileName.isEmpty())
            prepared.profileName = QByteArrayLiteral("Custom");
    }
    for (TextEntry& entry : prepared.text) {
        png_text chunk{};
        chunk.compression = entry.compression;
        chunk.key = entry.key.data();
        chunk.text = entry.value.data();
        if (entry.compression >= PNG_ITXT_COMPRESSION_NONE) {
            chunk.itxt_length = std::size_t(entry.value.size());
            chunk.lang = const_cast<char*>("UTF-8");
            chunk.lang_key = entry.languageKey.data();
        } else {
            chunk.text_length = std::size_t(entry.value.size());
        }
        prepared.textChunks.push_back(chunk);
    }
    return prepared;
}

struct Output
{
    QByteArray bytes;
    QString error;
};

void append(png_structp png, png_bytep data, std::size_t length)
{
    static_cast<Output*>(png_get_io_ptr(png))
        ->bytes.append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void flush(png_structp) {}

[[noreturn]] void fail(png_structp png, png_const_charp message)
{
    static_cast<Output*>(png_get_error_ptr(png))->error = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

// Qt's writer passes its warnings to the log; nothing here is worth one.
void ignore(png_structp, png_const_charp) {}

// Only C objects live here: a libpng error jumps back to the setjmp.
// With rowsByLibpng false, ends after the chunks before the pixels.
bool writeFile(png_structp png, png_infop info, const QImage& image, const Prepared& prepared,
               ImageFile::PngWriter::RowFilter filter, bool rowsByLibpng)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const Layout& layout = prepared.layout;
    png_set_benign_errors(png, 1);
    // zlib's level is libpng's default, as with Qt's writer.
    if (filter == ImageFile::PngWriter::RowFilter::Up) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        // libpng would pick zlib's strategy for filtered data, which on Up
        // rows makes files larger, screenshots and photos alike, and slower.
        png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    }
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()),
                 layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!prepared.profile.isEmpty())
        png_set_iCCP(png, info, prepared.profileName.constData(), PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(prepared.profile.constData()),
                     png_uint_32(prepared.profile.size()));
    if (layout.bgr)
        png_set_bgr(png);
    if (const QPoint offset = image.offset(); !offset.isNull())
        png_set_oFFs(png, info, offset.x(), offset.y(), PNG_OFFSET_PIXEL);
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()),
                     png_uint_32(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    if (!prepared.textChunks.empty())
        png_set_text(png, info, prepared.textChunks.data(), int(prepared.textChunks.size()));
    png_write_info(png, info);
    if (!rowsByLibpng)
        return true;
    if (layout.filler)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (layout.swap16)
        png_set_swap(png);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    return true;
}

} // namespace

namespace ImageFile::PngWriter {

bool handles(const QImage& image)
{
    return !image.isNull() && layoutOf(image).has_value();
}

Result<QByteArray> encode(const QImage& image, RowFilter filter, Deflate deflate)
{
    const std::optional<Layout> layout = layoutOf(image);
    if (!layout || image.isNull())
        return Failure(Failure::Kind::EncodeFailed, {});
    const Prepared prepared = prepare(image, *layout);
    Output output;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, fail, ignore);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const std::size_t rowBytes = pngRowBytes(image, *layout);
    const bool inPieces = filter == RowFilter::Up && deflate != Deflate::OneStream &&
                          PngDeflate::worthSplitting(image.height(), rowBytes);
    bool written = false;
    if (info) {
        png_set_write_fn(png, &output, append, flush);
        written = writeFile(png, info, image, prepared, filter, !inPieces);
    }
    png_destroy_write_struct(&png, &info);
    if (written && inPieces) {
        written = PngDeflate::appendIdat(
            output.bytes, image.height(), rowBytes,
            [&](int first, int end, uchar* out) { filterUp(image, *layout, first, end, out); },
            deflate == Deflate::OneCore ? PngDeflate::Threads::Caller
                                        : PngDeflate::Threads::SpareCores);
        // zlib fails only for want of memory; libpng says it so.
        if (!written)
            output.error = QStringLiteral("Insufficient memory");
        static constexpr char kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xae', 'B', '`', '\x82'};
        output.bytes.append(kEnd, sizeof kEnd);
    }
    if (!written)
        return Failure(Failure::Kind::EncodeFailed, std::move(output.error));
    return std::move(output.bytes);
}

} // namespace ImageFile::PngWriter
