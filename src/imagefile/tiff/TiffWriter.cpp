// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiffWriter.h"

#include "Metadata.h"
#include "SourceReading.h"
#include "SpareCores.h"
#include "TiffHandle.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <tiffio.h>
#include <vector>

namespace {

using ImageFile::TiffHandle::Messages;
using TiffPtr = ImageFile::TiffHandle::Ptr;

// A TIFF file in a QByteArray, for libtiff's client I/O.
struct MemoryFile
{
    QByteArray* bytes;
    qint64 position = 0;
};

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const qint64 available = std::max<qint64>(0, file->bytes->size() - file->position);
    const qint64 count = std::min<qint64>(available, size);
    if (count > 0)
        std::memcpy(buffer, file->bytes->constData() + file->position, size_t(count));
    file->position += count;
    return tmsize_t(count);
}

tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const qint64 end = file->position + size;
    const qint64 old = file->bytes->size();
    if (end > old) {
        file->bytes->resize(end);
        // A gap libtiff sought past is zeros, not what the heap held.
        if (file->position > old)
            std::memset(file->bytes->data() + old, 0, size_t(file->position - old));
    }
    std::memcpy(file->bytes->data() + file->position, buffer, size_t(size));
    file->position = end;
    return size;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes->size();
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    file->position = target;
    return toff_t(target);
}

int closeMemory(thandle_t)
{
    return 0;
}

toff_t sizeOfMemory(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile*>(handle)->bytes->size());
}

int mapNothing(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

TiffPtr openMemory(MemoryFile& file, const char* mode, Messages& messages)
{
    const ImageFile::TiffHandle::Options options(messages);
    return TiffPtr(TIFFClientOpenExt("memory", mode, &file, readMemory, writeMemory, seekMemory,
                                     closeMemory, sizeOfMemory, mapNothing, unmapNothing,
                                     options.get()));
}

// ---- The first page ----

// What the first page keeps of the source's first page.
struct Hints
{
    bool bigEndian = false;
    uint16_t compression = COMPRESSION_NONE;
    bool hasResolution = false;
    float xResolution = 0;
    float yResolution = 0;
    uint16_t resolutionUnit = RESUNIT_INCH;
    std::vector<float> whitePoint;
    std::vector<float> primaries;
};

std::vector<float> floatsOf(TIFF* tiff, uint32_t tag, size_t count)
{
    float* values = nullptr;
    if (!TIFFGetField(tiff, tag, &values) || !values)
        return {};
    return std::vector<float>(values, values + count);
}

Hints hintsOf(TIFF* source)
{
    Hints hints;
    hints.bigEndian = TIFFIsBigEndian(source);
    TIFFGetFieldDefaulted(source, TIFFTAG_COMPRESSION, &hints.compression);
    hints.hasResolution = TIFFGetField(source, TIFFTAG_XRESOLUTION, &hints.xResolution) &&
                          TIFFGetField(source, TIFFTAG_YRESOLUTION, &hints.yResolution);
    TIFFGetFieldDefaulted(source, TIFFTAG_RESOLUTIONUNIT, &hints.resolutionUnit);
    hints.whitePoint = floatsOf(source, TIFFTAG_WHITEPOINT, 2);
    hints.primaries = floatsOf(source, TIFFTAG_PRIMARYCHROMATICITIES, 6);
    return hints;
}

// How the image's rows are laid out in the file: rowFormat is the Qt format
// whose rows hold the samples, less a fourth (padding) one when dropFourth.
struct Layout
{
    QImage::Format rowFormat = QImage::Format_RGB888;
    uint16_t samples = 3;
    uint16_t bits = 8;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t extra = 0; // EXTRASAMPLE_ASSOCALPHA or _UNASSALPHA with alpha
    bool dropFourth = false;
    bool palette = false;
};

bool isGreyRamp(const QList<QRgb>& table, bool rising)
{
    if (table.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        const int level = rising ? i : 255 - i;
        if (table[i] != qRgb(level, level, level))
            return false;
    }
    return true;
}

bool opaqueTable(const QList<QRgb>& table)
{
    return std::all_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 255; });
}

Layout rgb(QImage::Format rowFormat, uint16_t samples, uint16_t bits, uint16_t extra = 0,
           bool dropFourth = false, uint16_t sampleFormat = SAMPLEFORMAT_UINT)
{
    Layout layout;
    layout.rowFormat = rowFormat;
    layout.samples = samples;
    layout.bits = bits;
    layout.extra = extra;
    layout.dropFourth = dropFourth;
    layout.sampleFormat = sampleFormat;
    return layout;
}

Layout grey(QImage::Format rowFormat, uint16_t bits, bool minIsWhite)
{
    Layout layout = rgb(rowFormat, 1, bits);
    layout.photometric = minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    return layout;
}

// The file layout nearest image's format, and so the source's: Qt's reader
// decodes each TIFF layout into the format that holds it.
Layout layoutOf(const QImage& image)
{
    constexpr uint16_t kAssociated = EXTRASAMPLE_ASSOCALPHA;
    constexpr uint16_t kUnassociated = EXTRASAMPLE_UNASSALPHA;
    constexpr uint16_t kFloat = SAMPLEFORMAT_IEEEFP;
    const QList<QRgb> table = image.colorTable();
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        if (table.size() == 2 && ((table[0] == qRgb(255, 255, 255) && table[1] == qRgb(0, 0, 0)) ||
                                  (table[0] == qRgb(0, 0, 0) && table[1] == qRgb(255, 255, 255))))
            return grey(QImage::Format_Mono, 1, table[0] == qRgb(255, 255, 255));
        break; // other colours: as a palette
    case QImage::Format_Grayscale8:
        return grey(QImage::Format_Grayscale8, 8, false);
    case QImage::Format_Grayscale16:
        return grey(QImage::Format_Grayscale16, 16, false);
    case QImage::Format_Indexed8:
        if (isGreyRamp(table, true) || isGreyRamp(table, false))
            return grey(QImage::Format_Indexed8, 8, table[0] == qRgb(255, 255, 255));
        break;
    case QImage::Format_RGBX64:
    case QImage::Format_RGB30:
    case QImage::Format_BGR30:
        return rgb(QImage::Format_RGBX64, 3, 16, 0, true);
    case QImage::Format_RGBA64:
        return rgb(QImage::Format_RGBA64, 4, 16, kUnassociated);
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_A2BGR30_Premultiplied:
        return rgb(QImage::Format_RGBA64_Premultiplied, 4, 16, kAssociated);
    case QImage::Format_RGBX16FPx4:
        return rgb(QImage::Format_RGBX16FPx4, 3, 16, 0, true, kFloat);
    case QImage::Format_RGBA16FPx4:
        return rgb(QImage::Format_RGBA16FPx4, 4, 16, kUnassociated, false, kFloat);
    case QImage::Format_RGBA16FPx4_Premultiplied:
        return rgb(QImage::Format_RGBA16FPx4_Premultiplied, 4, 16, kAssociated, false, kFloat);
    case QImage::Format_RGBX32FPx4:
        return rgb(QImage::Format_RGBX32FPx4, 3, 32, 0, true, kFloat);
    case QImage::Format_RGBA32FPx4:
        return rgb(QImage::Format_RGBA32FPx4, 4, 32, kUnassociated, false, kFloat);
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return rgb(QImage::Format_RGBA32FPx4_Premultiplied, 4, 32, kAssociated, false, kFloat);
    default:
        break;
    }
    const bool indexed = image.format() == QImage::Format_Indexed8 ||
                         image.format() == QImage::Format_Mono ||
                         image.format() == QImage::Format_MonoLSB;
    if (indexed && opaqueTable(table) && !table.isEmpty()) {
        Layout layout = rgb(QImage::Format_Indexed8, 1, 8);
        layout.photometric = PHOTOMETRIC_PALETTE;
        layout.palette = true;
        return layout;
    }
    if (!image.hasAlphaChannel())
        return rgb(QImage::Format_RGB888, 3, 8);
    if (image.pixelFormat().premultiplied() == QPixelFormat::Premultiplied)
        return rgb(QImage::Format_RGBA8888_Premultiplied, 4, 8, kAssociated);
    return rgb(QImage::Format_RGBA8888, 4, 8, kUnassociated);
}

uint16_t compressionFor(const Layout& layout, const Hints& hints)
{
    switch (hints.compression) {
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return COMPRESSION_ADOBE_DEFLATE;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return layout.bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    default:
        return COMPRESSION_LZW;
    }
}

// Horizontal differencing makes LZW and Deflate smaller at no loss; it has
// no meaning for palette indices and bits.
uint16_t predictorFor(const Layout& layout, uint16_t compression)
{
    if (compression == COMPRESSION_CCITTFAX4 || layout.palette || layout.bits < 8)
        return PREDICTOR_NONE;
    return layout.sampleFormat == SAMPLEFORMAT_IEEEFP ? PREDICTOR_FLOATINGPOINT
                                                      : PREDICTOR_HORIZONTAL;
}

bool setPalette(TIFF* tiff, const QList<QRgb>& table)
{
    std::array<uint16_t, 256> red{}, green{}, blue{};
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
        red[size_t(i)] = uint16_t(qRed(table[i]) * 257);
        green[size_t(i)] = uint16_t(qGreen(table[i]) * 257);
        blue[size_t(i)] = uint16_t(qBlue(table[i]) * 257);
    }
    return TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

bool setResolution(TIFF* tiff, const QImage& image, const Hints& hints)
{
    if (hints.hasResolution)
        return TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, hints.resolutionUnit) &&
               TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(hints.xResolution)) &&
               TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(hints.yResolution));
    // As Qt's writer records it.
    if (image.dotsPerMeterX() % 100 == 0 && image.dotsPerMeterY() % 100 == 0)
        return TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
               TIFFSetField(tiff, TIFFTAG_XRESOLUTION, image.dotsPerMeterX() / 100.0) &&
               TIFFSetField(tiff, TIFFTAG_YRESOLUTION, image.dotsPerMeterY() / 100.0);
    return TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(image.logicalDpiX())) &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(image.logicalDpiY()));
}

// The tags of image's page, height rows of it: the whole page's, or one
// strip's (see codedStrip).
bool setTags(TIFF* tiff, const QImage& image, const Layout& layout, const Hints& hints,
             uint32_t height)
{
    const uint16_t compression = compressionFor(layout, hints);
    const uint16_t predictor = predictorFor(layout, compression);
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width())) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits) &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              setResolution(tiff, image, hints);
    if (ok && layout.sampleFormat != SAMPLEFORMAT_UINT)
        ok = TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.sampleFormat);
    if (ok && layout.extra)
        ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &layout.extra);
    if (ok && predictor != PREDICTOR_NONE)
        ok = TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictor);
    if (ok && layout.palette)
        ok = setPalette(tiff, image.colorTable());
    // Strips of about 4 MB, as Qt's writer makes them.
    const tmsize_t rowBytes = std::max<tmsize_t>(1, TIFFScanlineSize(tiff));
    if (ok)
        ok = TIFFSetField(
            tiff, TIFFTAG_ROWSPERSTRIP,
            TIFFDefaultStripSize(tiff, uint32_t(std::max<tmsize_t>(1, (4 << 20) / rowBytes))));
    const QByteArray icc =
        image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    if (ok && !icc.isEmpty())
        ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    if (ok && hints.whitePoint.size() == 2)
        ok = TIFFSetField(tiff, TIFFTAG_WHITEPOINT, hints.whitePoint.data());
    if (ok && hints.primaries.size() == 6)
        ok = TIFFSetField(tiff, TIFFTAG_PRIMARYCHROMATICITIES, hints.primaries.data());
    return ok;
}

// One file row from a row in layout.rowFormat: libtiff's coders change the
// row they are given, and image is shared. Bits past the last pixel are
// cleared, so the same image always makes the same bytes.
void packRow(const uchar* from, uchar* to, int width, const Layout& layout, size_t rowBytes)
{
    if (!layout.dropFourth) {
        std::memcpy(to, from, rowBytes);
        if (layout.bits == 1 && width % 8)
            to[rowBytes - 1] &= uchar(0xff << (8 - width % 8));
        return;
    }
    const size_t sample = layout.bits / 8;
    for (int x = 0; x < width; ++x)
        std::memcpy(to + size_t(x) * 3 * sample, from + size_t(x) * 4 * sample, 3 * sample);
}

// Rows top to top + count of image in layout, each rowBytes long, at out.
void fillRows(const QImage& image, const Layout& layout, size_t rowBytes, int top, int count,
              uchar* out)
{
    // Converted a band at a time, so a conversion never holds the whole.
    const qsizetype convertedRow = qsizetype(image.width()) * 16;
    const int band = int(std::clamp<qsizetype>((4 << 20) / convertedRow, 1, count));
    for (int first = top; first < top + count; first += band) {
        const int rows = std::min(band, top + count - first);
        QImage converted(image.constScanLine(first), image.width(), rows, image.bytesPerLine(),
                         image.format());
        if (!image.colorTable().isEmpty())
            converted.setColorTable(image.colorTable());
        if (converted.format() != layout.rowFormat)
            converted = converted.convertToFormat(layout.rowFormat);
        for (int y = 0; y < rows; ++y)
            packRow(converted.constScanLine(y), out + size_t(first - top + y) * rowBytes,
                    image.width(), layout, rowBytes);
    }
}

// ---- Strips, coded on every spare core ----

// Sets a page's tags on a handle, for height rows of it.
using SetTags = std::function<bool(TIFF*, uint32_t height)>;
// Writes rows top to top + count of a page, one scanline each, at out.
using FillRows = std::function<void(int top, int count, uchar* out)>;

// A strip's bytes as libtiff codes them in the page: each strip's coder
// (LZW, Deflate, Group 4) and predictor start afresh, so its rows coded
// as the one strip of a page of their own, with the page's tags, are the
// same bytes. Given a row at a time, as the page's rows were before its
// strips were coded apart: libtiff codes a whole strip given at once with
// another Deflate coder, whose bytes differ.
std::optional<QByteArray> codedStrip(const SetTags& tags, bool bigEndian, uchar* rows, int count,
                                     size_t rowBytes, Messages& messages)
{
    QByteArray file;
    MemoryFile memory{&file};
    uint64_t offset = 0;
    uint64_t size = 0;
    {
        const TiffPtr tiff = openMemory(memory, bigEndian ? "wb" : "wl", messages);
        if (!tiff || !tags(tiff.get(), uint32_t(count)) ||
            !TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, uint32_t(count)))
            return std::nullopt;
        for (int y = 0; y < count; ++y) {
            if (TIFFWriteScanline(tiff.get(), rows + size_t(y) * rowBytes, uint32_t(y), 0) != 1)
                return std::nullopt;
        }
        if (!TIFFFlushData(tiff.get()))
            return std::nullopt;
        offset = TIFFGetStrileOffset(tiff.get(), 0);
        size = TIFFGetStrileByteCount(tiff.get(), 0);
    }
    if (!messages.error.isEmpty() || offset + size > uint64_t(file.size()))
        return std::nullopt;
    return file.mid(qsizetype(offset), qsizetype(size));
}

// The page's height rows into tiff, whose tags are set: its strips coded
// on the calling thread and the spare cores, and written in order as they
// come, so the file is the one writing it row by row makes.
bool writeStrips(TIFF* tiff, const SetTags& tags, uint32_t height, const FillRows& fill,
                 Messages& messages)
{
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    if (rowBytes <= 0)
        return false;
    if (height == 0)
        return true;
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    if (strips != (height - 1) / rowsPerStrip + 1)
        return false;
    const bool bigEndian = TIFFIsBigEndian(tiff);
    std::mutex mutex;
    std::vector<std::optional<QByteArray>> coded(strips);
    uint32_t written = 0;
    std::atomic<bool> failed = false;
    ImageFile::SpareCores::run(int(strips), [&](int index) {
        if (failed)
            return;
        const uint32_t top = uint32_t(index) * rowsPerStrip;
        const int count = int(std::min(rowsPerStrip, height - top));
        std::vector<uchar> rows(size_t(rowBytes) * size_t(count));
        fill(int(top), count, rows.data());
        Messages stripMessages;
        auto strip =
            codedStrip(tags, bigEndian, rows.data(), count, size_t(rowBytes), stripMessages);
        rows = {};
        const std::lock_guard lock(mutex);
        if (!strip) {
            failed = true;
            if (messages.error.isEmpty())
                messages.error = stripMessages.error;
            return;
        }
        coded[size_t(index)] = std::move(strip);
        // Written under the lock by whichever thread fills the gap: the
        // handle is used by one thread at a time, the strips in order.
        for (; written < strips && coded[written]; ++written) {
            QByteArray& bytes = *coded[written];
            if (TIFFWriteRawStrip(tiff, written, bytes.data(), tmsize_t(bytes.size())) !=
                tmsize_t(bytes.size())) {
                failed = true;
                return;
            }
            coded[written].reset();
        }
    });
    return !failed && written == strips;
}

bool writeRows(TIFF* tiff, const QImage& image, const Layout& layout, const Hints& hints,
               Messages& messages)
{
    const SetTags tags = [&](TIFF* handle, uint32_t height) {
        return setTags(handle, image, layout, hints, height);
    };
    if (!tags(tiff, uint32_t(image.height())))
        return false;
    const size_t rowBytes = size_t(std::max<tmsize_t>(0, TIFFScanlineSize(tiff)));
    return writeStrips(
        tiff, tags, uint32_t(image.height()),
        [&](int top, int count, uchar* out) { fillRows(image, layout, rowBytes, top, count, out); },
        messages);
}

// ---- A CMYK first page ----

// A source's first page of CMYK samples, which Qt holds only as RGB: cut
// from the file itself, its samples stay as they are.
struct Separated
{
    QSize stored;
    uint16_t bits = 8;
    bool planar = false;
    QImageIOHandler::Transformations turn;
    uint16_t numberOfInks = 0;
    QByteArray icc;
};

std::optional<Separated> separatedOf(TIFF* source)
{
    uint16_t photometric = 0, inkSet = 0, samples = 0, bits = 0, sampleFormat = 0, planar = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT, extra = 0;
    uint16_t* extraKinds = nullptr;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(source, TIFFTAG_PHOTOMETRIC, &photometric) ||
        photometric != PHOTOMETRIC_SEPARATED || !TIFFGetField(source, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(source, TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    TIFFGetFieldDefaulted(source, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(source, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(source, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(source, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(source, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(source, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(source, TIFFTAG_EXTRASAMPLES, &extra, &extraKinds);
    if (inkSet != INKSET_CMYK || samples != 4 || extra != 0 || (bits != 8 && bits != 16) ||
        sampleFormat != SAMPLEFORMAT_UINT || width == 0 || height == 0 ||
        width > uint32_t(std::numeric_limits<int>::max()) ||
        height > uint32_t(std::numeric_limits<int>::max()))
        return std::nullopt;
    Separated page;
    page.stored = QSize(int(width), int(height));
    page.bits = bits;
    page.planar = planar == PLANARCONFIG_SEPARATE;
    page.turn = ImageFile::transformationFor(orientation);
    TIFFGetField(source, TIFFTAG_NUMBEROFINKS, &page.numberOfInks);
    uint32_t iccSize = 0;
    const char* icc = nullptr;
    if (TIFFGetField(source, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize)
        page.icc = QByteArray(icc, qsizetype(iccSize));
    return page;
}

// Where an upright pixel lies in the page as stored: load mirrors and flips
// the stored pixels, then turns them a quarter clockwise.
QPoint storedPoint(const Separated& page, QPoint upright)
{
    const bool quarter = page.turn & QImageIOHandler::TransformationRotate90;
    QPoint at = quarter ? QPoint(upright.y(), page.stored.height() - 1 - upright.x()) : upright;
    if (page.turn & QImageIOHandler::TransformationMirror)
        at.setX(page.stored.width() - 1 - at.x());
    if (page.turn & QImageIOHandler::TransformationFlip)
        at.setY(page.stored.height() - 1 - at.y());
    return at;
}

QSize uprightSize(const Separated& page)
{
    return page.turn & QImageIOHandler::TransformationRotate90 ? page.stored.transposed()
                                                               : page.stored;
}

// The stored samples of area, pixel by pixel with the four inks of each
// together, read strip by strip or tile by tile; none when libtiff cannot.
std::optional<std::vector<uchar>> readArea(TIFF* in, const Separated& page, const QRect& area)
{
    const bool tiled = TIFFIsTiled(in);
    uint32_t chunkWidth = uint32_t(page.stored.width());
    uint32_t chunkHeight = 0;
    if (tiled) {
        TIFFGetField(in, TIFFTAG_TILEWIDTH, &chunkWidth);
        TIFFGetField(in, TIFFTAG_TILELENGTH, &chunkHeight);
    } else {
        TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &chunkHeight);
    }
    chunkHeight = std::min(chunkHeight, uint32_t(page.stored.height()));
    if (chunkWidth == 0 || chunkHeight == 0)
        return std::nullopt;
    const tmsize_t chunkSize = tiled ? TIFFTileSize(in) : TIFFStripSize(in);
    if (chunkSize <= 0)
        return std::nullopt;
    const size_t sample = page.bits / 8;
    const size_t pixel = 4 * sample;
    const size_t chunkPixel = page.planar ? sample : pixel;
    const size_t chunkRow = size_t(chunkWidth) * chunkPixel;
    std::vector<uchar> chunk(static_cast<size_t>(chunkSize));
    std::vector<uchar> samples(size_t(area.width()) * size_t(area.height()) * pixel);
    const uint64_t fileSize = ImageFile::TiffHandle::fileSize(in);
    // In 64 bits: a tile may be wider than the page.
    const int64_t left = area.left() / int64_t(chunkWidth) * chunkWidth;
    const int64_t top = area.top() / int64_t(chunkHeight) * chunkHeight;
    for (uint16_t plane = 0; plane < (page.planar ? 4 : 1); ++plane) {
        for (int64_t y0 = top; y0 <= area.bottom(); y0 += chunkHeight) {
            for (int64_t x0 = left; x0 <= area.right(); x0 += chunkWidth) {
                const uint32_t index =
                    tiled ? TIFFComputeTile(in, uint32_t(x0), uint32_t(y0), 0, plane)
                          : TIFFComputeStrip(in, uint32_t(y0), plane);
                if (!ImageFile::TiffHandle::strileInFile(in, index, fileSize))
                    return std::nullopt;
                const tmsize_t read =
                    tiled ? TIFFReadEncodedTile(in, index, chunk.data(), chunkSize)
                          : TIFFReadEncodedStrip(in, index, chunk.data(), chunkSize);
                const int firstX = int(std::max<int64_t>(x0, area.left()));
                const int lastX = int(std::min<int64_t>(x0 + chunkWidth - 1, area.right()));
                const int firstY = int(std::max<int64_t>(y0, area.top()));
                const int lastY = int(std::min<int64_t>(y0 + chunkHeight - 1, area.bottom()));
                // A page's last strip may hold fewer rows; never fewer than
                // the page has.
                const size_t needed =
                    size_t(lastY - int(y0)) * chunkRow + size_t(lastX - int(x0) + 1) * chunkPixel;
                if (read < 0 || size_t(read) < needed)
                    return std::nullopt;
                for (int y = firstY; y <= lastY; ++y) {
                    const uchar* from = chunk.data() + size_t(y - int(y0)) * chunkRow +
                                        size_t(firstX - int(x0)) * chunkPixel;
                    uchar* to = samples.data() +
                                (size_t(y - area.top()) * size_t(area.width()) +
                                 size_t(firstX - area.left())) *
                                    pixel +
                                plane * sample;
                    for (int x = firstX; x <= lastX; ++x, from += chunkPixel, to += pixel)
                        std::memcpy(to, from, chunkPixel);
                }
            }
        }
    }
    return samples;
}

Layout separatedLayout(uint16_t bits)
{
    Layout layout = rgb(QImage::Format_Invalid, 4, bits);
    layout.photometric = PHOTOMETRIC_SEPARATED;
    return layout;
}

// Rows top to top + count of the upright cut of page, from its stored
// samples, each rowBytes long, at out.
void fillSeparatedRows(const Separated& page, const QRect& cut, const std::vector<uchar>& samples,
                       const QRect& area, size_t rowBytes, int top, int count, uchar* out)
{
    const size_t pixel = size_t(page.bits / 8) * 4;
    // An upright row runs through the stored pixels in one direction.
    const auto offsetOf = [&](QPoint upright) {
        const QPoint at = storedPoint(page, upright) - area.topLeft();
        return (qsizetype(at.y()) * area.width() + at.x()) * qsizetype(pixel);
    };
    const qsizetype step =
        cut.width() > 1 ? offsetOf(cut.topLeft() + QPoint(1, 0)) - offsetOf(cut.topLeft()) : 0;
    for (int v = top; v < top + count; ++v) {
        uchar* row = out + size_t(v - top) * rowBytes;
        // An offset, not a pointer: walking backwards, a pointer would
        // leave the buffer after the last pixel.
        qsizetype from = offsetOf(cut.topLeft() + QPoint(0, v));
        for (int u = 0; u < cut.width(); ++u, from += step)
            std::memcpy(row + size_t(u) * pixel, samples.data() + from, pixel);
    }
}

bool writeSeparated(TIFF* tiff, TIFF* source, const QImage& image, const Separated& page,
                    const QRect& cut, const Hints& hints, Messages& messages)
{
    const QPoint first = storedPoint(page, cut.topLeft());
    const QPoint last = storedPoint(page, cut.bottomRight());
    const QRect area(QPoint(std::min(first.x(), last.x()), std::min(first.y(), last.y())),
                     QPoint(std::max(first.x(), last.x()), std::max(first.y(), last.y())));
    const auto samples = readArea(source, page, area);
    if (!samples)
        return false;
    const SetTags tags = [&](TIFF* handle, uint32_t height) {
        bool ok = setTags(handle, image, separatedLayout(page.bits), hints, height) &&
                  TIFFSetField(handle, TIFFTAG_INKSET, INKSET_CMYK);
        if (ok && page.numberOfInks)
            ok = TIFFSetField(handle, TIFFTAG_NUMBEROFINKS, page.numberOfInks);
        // Qt holds no CMYK profile: the source's bytes, as they are, and
        // never an RGB one.
        if (ok && !page.icc.isEmpty())
            ok = TIFFSetField(handle, TIFFTAG_ICCPROFILE, uint32_t(page.icc.size()),
                              page.icc.constData());
        else if (ok)
            TIFFUnsetField(handle, TIFFTAG_ICCPROFILE);
        return ok;
    };
    if (!tags(tiff, uint32_t(cut.height())))
        return false;
    const size_t pixel = size_t(page.bits / 8) * 4;
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    if (rowBytes <= 0 || size_t(rowBytes) != size_t(cut.width()) * pixel)
        return false;
    return writeStrips(
        tiff, tags, uint32_t(cut.height()),
        [&](int top, int count, uchar* out) {
            fillSeparatedRows(page, cut, *samples, area, size_t(rowBytes), top, count, out);
        },
        messages);
}

// The first page's pixels from the source's own CMYK samples, where image
// is the cut of them that source says it is; none otherwise.
std::optional<Separated> separatedCut(TIFF* in, const QImage& image,
                                      const ImageFile::SourceTraits& source)
{
    if (!in || !source.cut || source.cut->size() != image.size())
        return std::nullopt;
    auto page = separatedOf(in);
    if (!page || !QRect(QPoint(0, 0), uprightSize(*page)).contains(*source.cut))
        return std::nullopt;
    return page;
}

std::optional<QByteArray> firstPage(const QImage& image, const Hints& hints, Messages& messages,
                                    TIFF* source = nullptr,
                                    const std::optional<Separated>& separated = std::nullopt,
                                    const QRect& cut = {})
{
    QByteArray bytes;
    MemoryFile file{&bytes};
    {
        const TiffPtr tiff = openMemory(file, hints.bigEndian ? "wb" : "wl", messages);
        if (!tiff)
            return std::nullopt;
        bool ok = false;
        if (separated) {
            ok = writeSeparated(tiff.get(), source, image, *separated, cut, hints, messages);
        } else {
            ok = writeRows(tiff.get(), image, layoutOf(image), hints, messages);
        }
        if (!ok || !TIFFWriteDirectory(tiff.get()))
            return std::nullopt;
    }
    if (!messages.error.isEmpty())
        return std::nullopt;
    return bytes;
}

bool bigEndianFile(const QByteArray& file)
{
    return file.startsWith("MM");
}

// ---- Later pages ----

// Copies the tags of in's current directory to out's: the ones libtiff
// keeps in fields of its own by name, and every other ("custom") one as
// libtiff reports it. Pointers into the source (sub-directories, free
// space, old-style JPEG parts) would point nowhere in the new file and are
// left out (the Exif and GPS directories are copied on their own, see
// copySubDirectory); so are ink names, which libtiff hands out without
// their length.
class TagCopier
{
public:
    // names keeps the names of tags registered on out, whose pointers
    // libtiff keeps: it must outlive out.
    TagCopier(TIFF* in, TIFF* out, std::deque<std::string>& names)
        : m_in(in), m_out(out), m_names(names)
    {}

    bool copy()
    {
        // The compression first: it brings the tags of its coder.
        copyScalar<uint16_t>(TIFFTAG_COMPRESSION);
        for (const uint32_t tag : {TIFFTAG_SUBFILETYPE, TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH,
                                   TIFFTAG_IMAGEDEPTH, TIFFTAG_GROUP3OPTIONS, TIFFTAG_GROUP4OPTIONS,
                                   TIFFTAG_BADFAXLINES, TIFFTAG_CONSECUTIVEBADFAXLINES})
            copyScalar<uint32_t>(tag);
        if (TIFFIsTiled(m_in)) {
            for (const uint32_t tag : {TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH, TIFFTAG_TILEDEPTH})
                copyScalar<uint32_t>(tag);
        } else {
            copyScalar<uint32_t>(TIFFTAG_ROWSPERSTRIP);
        }
        for (const uint32_t tag :
             {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC,
              TIFFTAG_THRESHHOLDING, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG,
              TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE, TIFFTAG_RESOLUTIONUNIT,
              TIFFTAG_SAMPLEFORMAT, TIFFTAG_YCBCRPOSITIONING, TIFFTAG_PREDICTOR,
              TIFFTAG_CLEANFAXDATA, TIFFTAG_NUMBEROFINKS})
            copyScalar<uint16_t>(tag);
        for (const uint32_t tag :
             {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_XPOSITION, TIFFTAG_YPOSITION})
            copyScalar<float>(tag);
        for (const uint32_t tag : {TIFFTAG_SMINSAMPLEVALUE, TIFFTAG_SMAXSAMPLEVALUE})
            copyScalar<double>(tag);
        for (const uint32_t tag :
             {TIFFTAG_PAGENUMBER, TIFFTAG_HALFTONEHINTS, TIFFTAG_YCBCRSUBSAMPLING})
            copyPair(tag);
        copyExtraSamples();
        copyColorMap();
        copyTransferFunction();
        copyJpegTables();
        return copyCustomTags();
    }

    // Only the tags libtiff keeps as custom ones: all there is in an Exif
    // or GPS directory.
    bool copyCustomTags()
    {
        for (int i = 0, n = TIFFGetTagListCount(m_in); i < n; ++i)
            copyCustom(TIFFGetTagListEntry(m_in, i));
        return m_ok;
    }

private:
    template <typename T> void copyScalar(uint32_t tag)
    {
        T value{};
        if (TIFFGetField(m_in, tag, &value))
            set(TIFFSetField(m_out, tag, value));
    }

    void copyPair(uint32_t tag)
    {
        uint16_t first = 0, second = 0;
        if (TIFFGetField(m_in, tag, &first, &second))
            set(TIFFSetField(m_out, tag, first, second));
    }

    void copyExtraSamples()
    {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        if (TIFFGetField(m_in, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count)
            set(TIFFSetField(m_out, TIFFTAG_EXTRASAMPLES, count, kinds));
    }

    void copyColorMap()
    {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(m_in, TIFFTAG_COLORMAP, &red, &green, &blue))
            set(TIFFSetField(m_out, TIFFTAG_COLORMAP, red, green, blue));
    }

    void copyTransferFunction()
    {
        uint16_t *first = nullptr, *second = nullptr, *third = nullptr;
        if (TIFFGetField(m_in, TIFFTAG_TRANSFERFUNCTION, &first, &second, &third))
            set(TIFFSetField(m_out, TIFFTAG_TRANSFERFUNCTION, first, second, third));
    }

    void copyJpegTables()
    {
        uint32_t count = 0;
        void* tables = nullptr;
        if (TIFFGetField(m_in, TIFFTAG_JPEGTABLES, &count, &tables) && count)
            set(TIFFSetField(m_out, TIFFTAG_JPEGTABLES, count, tables));
    }

    static bool pointsIntoSource(uint32_t tag, TIFFDataType type)
    {
        switch (tag) {
        case TIFFTAG_EXIFIFD:
        case TIFFTAG_GPSIFD:
        case TIFFTAG_INTEROPERABILITYIFD:
        case TIFFTAG_SUBIFD:
        case TIFFTAG_FREEOFFSETS:
        case TIFFTAG_FREEBYTECOUNTS:
        case TIFFTAG_JPEGIFOFFSET:
        case TIFFTAG_JPEGIFBYTECOUNT:
        case TIFFTAG_JPEGQTABLES:
        case TIFFTAG_JPEGDCTABLES:
        case TIFFTAG_JPEGACTABLES:
        case TIFFTAG_INKNAMES:
            return true;
        default:
            return type == TIFF_IFD || type == TIFF_IFD8;
        }
    }

    // A tag the new file's handle does not know (an unregistered private
    // one) is registered as the source's handle read it: any count, its
    // type.
    bool known(uint32_t tag, const TIFFField* field)
    {
        if (TIFFFindField(m_out, tag, TIFF_ANY))
            return true;
        m_names.emplace_back(TIFFFieldName(field) ? TIFFFieldName(field) : "");
        const TIFFFieldInfo info{
            tag, TIFF_VARIABLE2,       TIFF_VARIABLE2, TIFFFieldDataType(field), FIELD_CUSTOM, 1,
            1,   m_names.back().data()};
        return TIFFMergeFieldInfo(m_out, &info, 1) == 0;
    }

    void copyCustom(uint32_t tag)
    {
        const TIFFField* field = TIFFFieldWithTag(m_in, tag);
        if (!field || pointsIntoSource(tag, TIFFFieldDataType(field)) || !known(tag, field))
            return;
        const TIFFDataType type = TIFFFieldDataType(field);
        if (TIFFFieldPassCount(field)) {
            void* data = nullptr;
            if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
                uint32_t count = 0;
                if (TIFFGetField(m_in, tag, &count, &data))
                    set(TIFFSetField(m_out, tag, count, data));
            } else {
                uint16_t count = 0;
                if (TIFFGetField(m_in, tag, &count, &data))
                    set(TIFFSetField(m_out, tag, int(count), data));
            }
            return;
        }
        if (tag == TIFFTAG_DOTRANGE) {
            copyPair(tag);
            return;
        }
        const int count = TIFFFieldReadCount(field);
        if (type == TIFF_ASCII || count == TIFF_VARIABLE || count == TIFF_VARIABLE2 ||
            count == TIFF_SPP || count > 1) {
            void* data = nullptr;
            if (TIFFGetField(m_in, tag, &data) && data)
                set(TIFFSetField(m_out, tag, data));
            return;
        }
        switch (type) {
        case TIFF_BYTE:
        case TIFF_SBYTE:
        case TIFF_UNDEFINED:
            copyScalar<uint8_t>(tag);
            break;
        case TIFF_SHORT:
        case TIFF_SSHORT:
            copyScalar<uint16_t>(tag);
            break;
        case TIFF_LONG:
        case TIFF_SLONG:
            copyScalar<uint32_t>(tag);
            break;
        case TIFF_LONG8:
        case TIFF_SLONG8:
            copyScalar<uint64_t>(tag);
            break;
        case TIFF_RATIONAL:
        case TIFF_SRATIONAL:
            if (TIFFFieldSetGetSize(field) == 8)
                copyScalar<double>(tag);
            else
                copyScalar<float>(tag);
            break;
        case TIFF_FLOAT:
            copyScalar<float>(tag);
            break;
        case TIFF_DOUBLE:
            copyScalar<double>(tag);
            break;
        default:
            break;
        }
    }

    void set(int result) { m_ok = m_ok && result; }

    TIFF* m_in;
    TIFF* m_out;
    std::deque<std::string>& m_names;
    bool m_ok = true;
};

// The compressed strips or tiles of in's current directory into out's, as
// they are.
bool copyData(TIFF* in, TIFF* out)
{
    const bool tiled = TIFFIsTiled(in);
    const uint32_t count = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    if (count != (tiled ? TIFFNumberOfTiles(out) : TIFFNumberOfStrips(out)))
        return false;
    const uint64_t fileSize = ImageFile::TiffHandle::fileSize(in);
    std::vector<uchar> buffer;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t size = TIFFGetStrileByteCount(in, i);
        if (size == 0)
            continue; // a part the file never wrote stays unwritten
        // Checked before the buffer is sized for it: a damaged count would
        // otherwise claim gigabytes for a file of a few hundred bytes.
        if (!ImageFile::TiffHandle::strileInFile(in, i, fileSize) ||
            size > uint64_t(std::numeric_limits<tmsize_t>::max()))
            return false;
        buffer.resize(std::max<size_t>(buffer.size(), size_t(size)));
        const tmsize_t bytes = tmsize_t(size);
        const tmsize_t read = tiled ? TIFFReadRawTile(in, i, buffer.data(), bytes)
                                    : TIFFReadRawStrip(in, i, buffer.data(), bytes);
        if (read != bytes)
            return false;
        const tmsize_t written = tiled ? TIFFWriteRawTile(out, i, buffer.data(), bytes)
                                       : TIFFWriteRawStrip(out, i, buffer.data(), bytes);
        if (written != bytes)
            return false;
    }
    return true;
}

// The Exif or GPS directory of in's current page (at offset) written into
// out as a directory of its own; its offset in out, or 0 when it could not
// be copied. Leaves in back on page and out on a fresh page directory.
uint64_t copySubDirectory(TIFF* in, TIFF* out, tdir_t page, uint32_t tag, uint64_t offset,
                          std::deque<std::string>& names)
{
    const bool exif = tag == TIFFTAG_EXIFIFD;
    const bool read = exif ? TIFFReadEXIFDirectory(in, offset) : TIFFReadGPSDirectory(in, offset);
    const bool created =
        read && (exif ? TIFFCreateEXIFDirectory(out) : TIFFCreateGPSDirectory(out)) == 0;
    uint64_t written = 0;
    if (!created || !TagCopier(in, out, names).copyCustomTags() ||
        !TIFFWriteCustomDirectory(out, &written))
        written = 0;
    TIFFFreeDirectory(out);
    if (!TIFFSetDirectory(in, page) || TIFFCreateDirectory(out) != 0)
        return 0;
    return written;
}

// Copies in's current page, its Exif and GPS directories first, to a new
// directory at the end of out.
bool copyPage(TIFF* in, TIFF* out, tdir_t page, std::deque<std::string>& names)
{
    std::array<std::pair<uint32_t, uint64_t>, 2> subDirectories{
        {{TIFFTAG_EXIFIFD, 0}, {TIFFTAG_GPSIFD, 0}}};
    for (auto& [tag, offset] : subDirectories) {
        uint64_t sourceOffset = 0;
        if (TIFFGetField(in, tag, &sourceOffset) && sourceOffset) {
            offset = copySubDirectory(in, out, page, tag, sourceOffset, names);
            if (!offset)
                return false;
        }
    }
    if (!TagCopier(in, out, names).copy())
        return false;
    for (const auto& [tag, offset] : subDirectories) {
        if (offset && !TIFFSetField(out, tag, offset))
            return false;
    }
    return copyData(in, out) && TIFFWriteDirectory(out);
}

QString pageFailure(int page, const Messages& messages)
{
    const QString base =
        QCoreApplication::translate("TiffWriter", "page %1 couldn’t be copied").arg(page);
    return messages.error.isEmpty() ? base : base + QStringLiteral(": ") + messages.error;
}

Failure encodeFailure(QString reason)
{
    return Failure(Failure::Kind::EncodeFailed, std::move(reason));
}

// Pages 2 to pageCount of source appended to file.
Result<void> appendLaterPages(QByteArray& file, TIFF* source, int pageCount,
                              Messages& sourceMessages)
{
    if (TIFFNumberOfDirectories(source) != tdir_t(pageCount)) {
        return encodeFailure(
            QCoreApplication::translate("TiffWriter",
                                        "the file no longer holds the %1 pages it was read with")
                .arg(pageCount));
    }
    Messages messages;
    MemoryFile memory{&file};
    std::deque<std::string> names;
    const TiffPtr out = openMemory(memory, "a", messages);
    if (!out)
        return encodeFailure(pageFailure(2, messages));
    for (int page = 1; page < pageCount; ++page) {
        if (!TIFFSetDirectory(source, tdir_t(page)))
            return encodeFailure(pageFailure(page + 1, sourceMessages));
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(source, TIFFTAG_COMPRESSION, &compression);
        // Old-style JPEG spreads its stream over tags pointing into the file.
        if (compression == COMPRESSION_OJPEG) {
            return Failure(
                Failure::Kind::Refused,
                QCoreApplication::translate(
                    "TiffWriter", "page %1 uses old-style JPEG compression, which can’t be copied")
                    .arg(page + 1));
        }
        // Its SubIFDs hold images of their own (previews, reduced sizes)
        // that the copy would leave behind.
        uint16_t subImages = 0;
        uint64_t* subOffsets = nullptr;
        if (TIFFGetField(source, TIFFTAG_SUBIFD, &subImages, &subOffsets) && subImages > 0) {
            return Failure(
                Failure::Kind::Refused,
                QCoreApplication::translate(
                    "TiffWriter", "page %1 holds images of its own, which can’t be copied")
                    .arg(page + 1));
        }
        if (!copyPage(source, out.get(), tdir_t(page), names) || !messages.error.isEmpty() ||
            !sourceMessages.error.isEmpty())
            return encodeFailure(
                pageFailure(page + 1, messages.error.isEmpty() ? sourceMessages : messages));
    }
    return {};
}

} // namespace

namespace ImageFile::TiffWriter {

int pageCount(const QString& path)
{
    Messages messages;
    const TiffPtr tiff = ImageFile::TiffHandle::openFile(path, messages);
    return tiff ? std::max(1, int(TIFFNumberOfDirectories(tiff.get()))) : 1;
}

Result<QByteArray> encode(const QImage& image, const SourceTraits& source)
{
    Messages sourceMessages;
    const TiffPtr in = source.path.isEmpty()
                           ? nullptr
                           : ImageFile::TiffHandle::openFile(source.path, sourceMessages);
    if (!in && source.pageCount > 1) {
        return encodeFailure(QCoreApplication::translate(
            "TiffWriter", "the pages after the first couldn’t be read again"));
    }
    const Hints hints = in ? hintsOf(in.get()) : Hints();

    Messages messages;
    const auto separated = separatedCut(in.get(), image, source);
    auto page =
        firstPage(image, hints, messages, in.get(), separated, source.cut.value_or(QRect()));
    if (!page) {
        return encodeFailure(
            messages.error.isEmpty()
                ? QCoreApplication::translate("TiffWriter", "libtiff couldn’t write the image")
                : messages.error);
    }
    QByteArray file = Metadata::insert(*page, Metadata::upright(source.metadata, image.size()));
    // Later pages' samples are in the byte order of the file they came from.
    if (bigEndianFile(file) != hints.bigEndian)
        file = std::move(*page);
    page.reset();
    if (source.pageCount > 1) {
        file.reserve(file.size() + QFileInfo(source.path).size());
        if (auto appended = appendLaterPages(file, in.get(), source.pageCount, sourceMessages);
            !appended)
            return appended.error();
    }
    return file;
}

} // namespace ImageFile::TiffWriter
