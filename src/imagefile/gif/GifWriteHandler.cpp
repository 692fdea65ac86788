// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifWriteHandler.h"

#include <algorithm>
#include <gif_lib.h>
#include <memory>
#include <optional>
#include <QColorSpace>
#include <QHash>
#include <QIODevice>
#include <vector>

namespace {

// GIF keeps one bit of transparency: pixels at least half opaque keep their
// colour, the others become the transparent index.
constexpr int kOpaqueFrom = 128;

struct Indexed
{
    std::vector<GifColorType> palette;
    std::vector<GifByteType> pixels; // width × height indices
    int transparentIndex = -1;
};

// giflib does not check the trailer's write when it closes, so every short
// write is remembered here as well.
struct Sink
{
    QIODevice* device;
    bool failed = false;
};

int writeToSink(GifFileType* gif, const GifByteType* data, int length)
{
    auto* sink = static_cast<Sink*>(gif->UserData);
    const qint64 written = sink->device->write(reinterpret_cast<const char*>(data), length);
    sink->failed = sink->failed || written != length;
    return int(written);
}

GifColorType colourOf(QRgb rgb)
{
    return {GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))};
}

// Every pixel's own colour, when there are few enough of them.
std::optional<Indexed> exactPalette(const QImage& image)
{
    Indexed result;
    result.pixels.resize(std::size_t(image.width()) * std::size_t(image.height()));
    QHash<QRgb, int> indexOf;
    GifByteType* out = result.pixels.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool transparent = qAlpha(line[x]) < kOpaqueFrom;
            const QRgb key = transparent ? 0 : (line[x] | 0xff000000u);
            auto found = indexOf.constFind(key);
            if (found == indexOf.constEnd()) {
                if (indexOf.size() == 256)
                    return std::nullopt;
                found = indexOf.insert(key, int(result.palette.size()));
                if (transparent)
                    result.transparentIndex = found.value();
                result.palette.push_back(colourOf(transparent ? qRgb(0, 0, 0) : key));
            }
            *out++ = GifByteType(found.value());
        }
    }
    return result;
}

// A median-cut palette for images of many colours; one entry stays free for
// transparency when the image has any.
std::optional<Indexed> reducedPalette(const QImage& image)
{
    const std::size_t count = std::size_t(image.width()) * std::size_t(image.height());
    std::vector<GifByteType> red(count), green(count), blue(count);
    bool anyTransparent = false;
    std::size_t i = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, ++i) {
            red[i] = GifByteType(qRed(line[x]));
            green[i] = GifByteType(qGreen(line[x]));
            blue[i] = GifByteType(qBlue(line[x]));
            anyTransparent = anyTransparent || qAlpha(line[x]) < kOpaqueFrom;
        }
    }
    Indexed result;
    result.pixels.resize(count);
    int size = anyTransparent ? 255 : 256;
    result.palette.resize(256);
    if (GifQuantizeBuffer(unsigned(image.width()), unsigned(image.height()), &size, red.data(),
                          green.data(), blue.data(), result.pixels.data(),
                          result.palette.data()) == GIF_ERROR)
        return std::nullopt;
    result.palette.resize(std::size_t(size));
    if (anyTransparent) {
        result.transparentIndex = size;
        result.palette.push_back(GifColorType{0, 0, 0});
        i = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, ++i) {
                if (qAlpha(line[x]) < kOpaqueFrom)
                    result.pixels[i] = GifByteType(result.transparentIndex);
            }
        }
    }
    return result;
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

bool encode(QIODevice* device, int width, int height, const Indexed& indexed)
{
    int error = 0;
    Sink sink{device};
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&sink, writeToSink, &error));
    if (!gif)
        return false;
    EGifSetGifVersion(gif.get(), true);

    // The colour map size must be a power of two of at least two entries.
    const int bits = std::max(1, GifBitSize(int(indexed.palette.size())));
    std::vector<GifColorType> colours(std::size_t(1) << bits, GifColorType{0, 0, 0});
    std::copy(indexed.palette.begin(), indexed.palette.end(), colours.begin());
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    if (!map)
        return false;
    const bool described = EGifPutScreenDesc(gif.get(), width, height, bits, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!described)
        return false;

    if (indexed.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 0;
        control.TransparentColor = indexed.transparentIndex;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) ==
            GIF_ERROR)
            return false;
    }

    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return false;
    for (int y = 0; y < height; ++y) {
        auto* line = const_cast<GifByteType*>(indexed.pixels.data() + std::size_t(y) * width);
        if (EGifPutLine(gif.get(), line, width) == GIF_ERROR)
            return false;
    }
    // Closing flushes the last block and writes the trailer.
    GifFileType* raw = gif.release();
    return EGifCloseFile(raw, &error) != GIF_ERROR && !sink.failed;
}

} // namespace

bool GifWriteHandler::write(const QImage& source)
{
    if (source.isNull() || !device() || source.width() > 0xffff || source.height() > 0xffff)
        return false;
    QImage image = source;
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image = image.convertedToColorSpace(QColorSpace::SRgb);
    image = image.convertToFormat(QImage::Format_ARGB32);

    auto indexed = exactPalette(image);
    if (!indexed)
        indexed = reducedPalette(image);
    return indexed && encode(device(), image.width(), image.height(), *indexed);
}
