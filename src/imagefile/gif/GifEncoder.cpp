// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifEncoder.h"

#include <algorithm>
#include <functional>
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

// Frame i of the source given, or none when it cannot be indexed.
using FrameSource = std::function<std::optional<Indexed>(qsizetype index)>;

bool fitsGif(const QImage& image)
{
    return !image.isNull() && image.width() <= 0xffff && image.height() <= 0xffff;
}

std::optional<Indexed> indexed(const QImage& source)
{
    QImage image = source;
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image = image.convertedToColorSpace(QColorSpace::SRgb);
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto result = exactPalette(image);
    if (!result)
        result = reducedPalette(image);
    return result;
}

// The colour map of indexed, padded to a power of two of at least two
// entries as GIF needs; null when it cannot be made. Freed by the caller.
ColorMapObject* colourMap(const Indexed& indexed, int* bits)
{
    *bits = std::max(1, GifBitSize(int(indexed.palette.size())));
    std::vector<GifColorType> colours(std::size_t(1) << *bits, GifColorType{0, 0, 0});
    std::copy(indexed.palette.begin(), indexed.palette.end(), colours.begin());
    return GifMakeMapObject(int(colours.size()), colours.data());
}

// The NETSCAPE2.0 application extension: how often the animation repeats,
// 0 for ever. Left out for an animation that plays once.
bool putLoopCount(GifFileType* gif, int loopCount)
{
    if (loopCount == 0)
        return true;
    const int repeats = loopCount < 0 ? 0 : std::min(loopCount, 0xffff);
    const GifByteType block[3] = {1, GifByteType(repeats & 0xff), GifByteType(repeats >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 3, block) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

bool putControl(GifFileType* gif, const Indexed& indexed, const ImageFile::Animation* timing,
                qsizetype index)
{
    // A still image without transparency needs none.
    if (!timing && indexed.transparentIndex < 0)
        return true;
    GraphicsControlBlock control{};
    control.DisposalMode = timing ? DISPOSE_BACKGROUND : DISPOSAL_UNSPECIFIED;
    // In hundredths of a second.
    control.DelayTime = timing ? std::clamp((timing->delays.value(index) + 5) / 10, 0, 0xffff) : 0;
    control.TransparentColor = indexed.transparentIndex;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR;
}

bool samePalette(const std::vector<GifColorType>& a, const std::vector<GifColorType>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GifColorType& x, const GifColorType& y) {
                          return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
                      });
}

// Frames are indexed one at a time as they are written, so only one
// frame's indices are held at once. The first frame's palette is the
// global colour map; a later frame brings its own where its palette differs.
bool encode(QIODevice* device, int width, int height, qsizetype frameCount,
            const FrameSource& frameAt, const ImageFile::Animation* timing)
{
    int error = 0;
    Sink sink{device};
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&sink, writeToSink, &error));
    if (!gif)
        return false;
    EGifSetGifVersion(gif.get(), true);

    std::vector<GifColorType> globalPalette;
    for (qsizetype index = 0; index < frameCount; ++index) {
        const auto frame = frameAt(index);
        if (!frame)
            return false;
        int bits = 0;
        ColorMapObject* map = colourMap(*frame, &bits);
        if (!map)
            return false;
        bool written = true;
        if (index == 0) {
            globalPalette = frame->palette;
            written = EGifPutScreenDesc(gif.get(), width, height, bits, 0, map) != GIF_ERROR &&
                      (!timing || putLoopCount(gif.get(), timing->loopCount));
        }
        const bool global = samePalette(frame->palette, globalPalette);
        written = written && putControl(gif.get(), *frame, timing, index) &&
                  EGifPutImageDesc(gif.get(), 0, 0, width, height, false, global ? nullptr : map) !=
                      GIF_ERROR;
        GifFreeMapObject(map);
        for (int y = 0; written && y < height; ++y) {
            auto* line = const_cast<GifByteType*>(frame->pixels.data() + std::size_t(y) * width);
            written = EGifPutLine(gif.get(), line, width) != GIF_ERROR;
        }
        // giflib drops, rather than frees, a frame's own colour map when the
        // next frame has none; the lines are written, so it goes now.
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
        if (!written)
            return false;
    }
    // Closing flushes the last block and writes the trailer.
    GifFileType* raw = gif.release();
    return EGifCloseFile(raw, &error) != GIF_ERROR && !sink.failed;
}

} // namespace

namespace GifEncoder {

bool writeStill(QIODevice* device, const QImage& image)
{
    if (!fitsGif(image))
        return false;
    return encode(
        device, image.width(), image.height(), 1, [&](qsizetype) { return indexed(image); },
        nullptr);
}

bool writeAnimation(QIODevice* device, const QList<QImage>& frames,
                    const ImageFile::Animation& timing)
{
    if (frames.isEmpty() || !fitsGif(frames.first()))
        return false;
    const QSize size = frames.first().size();
    if (std::any_of(frames.begin(), frames.end(),
                    [&](const QImage& f) { return f.size() != size; }))
        return false;
    return encode(
        device, size.width(), size.height(), frames.size(),
        [&](qsizetype index) { return indexed(frames[index]); }, &timing);
}

} // namespace GifEncoder
