// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"

#include <algorithm>
#include <gif_lib.h>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// Builds small animations in memory, writes them as GIF through giflib and as WebP through
// libwebp, and reads files back for comparison. An Animation is the common currency: sample()
// makes one, the writers take one, read() returns one and difference() words the first mismatch
// between two. Its loopCount counts repeats after the first play, so each writer and reader
// converts to or from what its format stores. The colours here, the GIF palette and gifIndex()
// belong together: colour i of this list is palette entry i + 1, so a change to one needs the same
// change in the others.
const QList<QRgb>& sampleColours()
{
    static const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                     qRgb(255, 255, 0)};
    return colours;
}

// Index 0 is the transparent one.
const GifColorType kGifColours[8] = {{0, 0, 0},     {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                     {255, 255, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0}};

GifPixelType gifIndex(QRgb pixel)
{
    // A GIF pixel is either opaque or transparent, so alpha is split at the middle: 127 becomes
    // the transparent index, 128 a colour.
    if (qAlpha(pixel) < 128)
        return 0;
    // The list holds opaque colours, so the alpha is forced to 255 before the search; a red with
    // alpha 200 is still found.
    const qsizetype found = sampleColours().indexOf(pixel | 0xff000000u);
    // Red is found at 0 and gives index 1, yellow at 3 gives 4. A colour outside the list becomes
    // transparent without any error.
    return GifPixelType(found < 0 ? 0 : found + 1);
}

bool putLoopCount(GifFileType* gif, int loopCount)
{
    // A GIF without the looping extension plays once, which is what 0 repeats means, so nothing is
    // written.
    if (loopCount == 0)
        return true;
    // The extension uses 0 for endless looping, so -1 is written as 0 and a count of 3 stays 3.
    const int repeats = loopCount < 0 ? 0 : loopCount;
    // A sub-block id of 1, then the count with its low byte first: 3 gives {1, 3, 0} and 300 gives
    // {1, 44, 1}.
    const GifByteType block[3] = {1, GifByteType(repeats & 0xff), GifByteType(repeats >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 3, block) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

} // namespace

namespace AnimationFixtures {

const QList<QRect>& sampleArt()
{
    static const QList<QRect> art{QRect(4, 6, 6, 5), QRect(20, 3, 5, 4), QRect(12, 18, 8, 6),
                                  QRect(28, 10, 4, 9)};
    return art;
}

QRect sampleUnion()
{
    // A null rectangle adds nothing to a union, so the first artwork sets the start. The four
    // together span x 4 to 31 and y 3 to 23, which is 28 × 21 at (4, 3).
    QRect united;
    for (const QRect& art : sampleArt())
        united |= art;
    return united;
}

Animation sample()
{
    Animation animation;
    // The same index picks the artwork, the colour and the delay, so sampleColours() needs at
    // least as many entries as sampleArt().
    for (qsizetype i = 0; i < sampleArt().size(); ++i) {
        QImage frame(40, 30, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        const QRect art = sampleArt()[i];
        // bottom() and right() are the last row and column inside the rectangle, hence <=: a top
        // of 6 and a height of 5 give rows 6 to 10.
        for (int y = art.top(); y <= art.bottom(); ++y) {
            for (int x = art.left(); x <= art.right(); ++x)
                frame.setPixel(x, y, sampleColours()[i]);
        }
        animation.frames << frame;
        animation.delays << int(100 * (i + 1));
    }
    animation.loopCount = 3;
    return animation;
}

} // namespace AnimationFixtures

namespace {

using AnimationFixtures::Animation;

// Each frame's part inside area(i), with the disposal given.
template <typename Area>
bool writeGifParts(const QString& path, const Animation& animation, int disposal, Area area)
{
    if (animation.frames.isEmpty())
        return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    // Transparency, delays and looping are extensions of GIF89a, so that version is asked for
    // before the header goes out.
    EGifSetGifVersion(gif, true);
    // giflib takes only a power of two as the map size. Eight entries need 3 bits, the number
    // passed on to the screen description.
    ColorMapObject* map = GifMakeMapObject(8, kGifColours);
    bool ok = map &&
              EGifPutScreenDesc(gif, animation.frames.first().width(),
                                animation.frames.first().height(), 3, 0, map) != GIF_ERROR &&
              putLoopCount(gif, animation.loopCount);
    // The screen description keeps its own copy of the map, so ours can go before the frames are
    // written, whether or not the steps above succeeded.
    GifFreeMapObject(map);
    for (qsizetype i = 0; ok && i < animation.frames.size(); ++i) {
        const QImage frame = animation.frames[i].convertToFormat(QImage::Format_ARGB32);
        // In canvas coordinates. It must lie inside the frame, because the pixels are read from
        // the frame at the same place.
        const QRect part = area(i);
        GraphicsControlBlock control{};
        control.DisposalMode = disposal;
        // GIF counts hundredths of a second: 100 ms becomes 10, and a remainder below 10 ms is
        // lost. A frame without a delay gets 0.
        control.DelayTime = animation.delays.value(i) / 10;
        control.TransparentColor = 0; // the canvas starts clear
        GifByteType extension[4];
        const auto length = int(EGifGCBToExtension(&control, extension));
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_ERROR &&
             EGifPutImageDesc(gif, part.x(), part.y(), part.width(), part.height(), false,
                              nullptr) != GIF_ERROR;
        QList<GifPixelType> line(part.width());
        for (int y = part.top(); ok && y <= part.bottom(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < part.width(); ++x)
                line[x] = gifIndex(pixels[part.left() + x]);
            ok = EGifPutLine(gif, line.data(), part.width()) != GIF_ERROR;
        }
    }
    // The close comes first in the condition so that it also runs after a failed step; it writes
    // the end of the file and frees gif.
    return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

} // namespace

namespace AnimationFixtures {

bool writeGif(const QString& path, const Animation& animation)
{
    // Every frame covers the whole canvas and is cleared before the next, so its transparent
    // pixels do not show the frame before.
    return writeGifParts(path, animation, DISPOSE_BACKGROUND,
                         [&](qsizetype i) { return animation.frames[i].rect(); });
}

bool writeGifOfSampleRectangles(const QString& path)
{
    // Nothing is cleared between frames, so each small rectangle adds to the picture already
    // there.
    return writeGifParts(path, sample(), DISPOSE_DO_NOT,
                         [](qsizetype i) { return sampleArt()[i]; });
}

Animation accumulated(const Animation& animation)
{
    Animation result = animation;
    // Runs forwards, so the frame before is already accumulated and one step back is enough to
    // carry artwork from frame 0 through to the last.
    for (qsizetype i = 1; i < result.frames.size(); ++i) {
        QImage& frame = result.frames[i];
        const QImage& before = result.frames[i - 1];
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (qAlpha(frame.pixel(x, y)) == 0)
                    frame.setPixel(x, y, before.pixel(x, y));
            }
        }
    }
    return result;
}

bool writeWebP(const QString& path, const Animation& animation, bool lossless,
               const QByteArray& xmp)
{
    if (animation.frames.isEmpty())
        return false;
    const int width = animation.frames.first().width();
    const int height = animation.frames.first().height();
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return false;
    options.anim_params.loop_count = animation.loopCount < 0 ? 0 : animation.loopCount + 1;
    options.anim_params.bgcolor = animation.background;
    config.lossless = lossless ? 1 : 0;
    config.quality = lossless ? 70 : 90;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    if (!encoder)
        return false;
    bool ok = true;
    int timestamp = 0;
    for (qsizetype i = 0; ok && i < animation.frames.size(); ++i) {
        const QImage frame = animation.frames[i].convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        ok = WebPPictureInit(&picture);
        picture.width = width;
        picture.height = height;
        picture.use_argb = 1;
        ok = ok && WebPPictureImportRGBA(&picture, frame.constBits(), int(frame.bytesPerLine())) &&
             WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += animation.delays.value(i);
    }
    WebPData data;
    WebPDataInit(&data);
    ok = ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) &&
         WebPAnimEncoderAssemble(encoder, &data);
    if (ok && !xmp.isEmpty()) {
        WebPMux* mux = WebPMuxCreate(&data, 1);
        const WebPData chunk{reinterpret_cast<const uint8_t*>(xmp.constData()),
                             std::size_t(xmp.size())};
        WebPDataClear(&data);
        ok = mux && WebPMuxSetChunk(mux, "XMP ", &chunk, 1) == WEBP_MUX_OK &&
             WebPMuxAssemble(mux, &data) == WEBP_MUX_OK;
        WebPMuxDelete(mux);
    }
    if (ok) {
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly) &&
             file.write(reinterpret_cast<const char*>(data.bytes), qint64(data.size)) ==
                 qint64(data.size);
    }
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return ok;
}

QByteArray webPXmp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size())};
    // The 0 makes the mux refer to bytes without copying, so bytes must outlive it. The chunk
    // found points there too, and is copied into the result.
    WebPMux* mux = WebPMuxCreate(&data, 0);
    WebPData chunk;
    QByteArray xmp;
    if (mux && WebPMuxGetChunk(mux, "XMP ", &chunk) == WEBP_MUX_OK)
        xmp = QByteArray(reinterpret_cast<const char*>(chunk.bytes), qsizetype(chunk.size));
    WebPMuxDelete(mux);
    return xmp;
}

std::optional<WebPCanvas> webPCanvas(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size())};
    WebPDemuxer* demux = WebPDemux(&data);
    std::optional<WebPCanvas> canvas;
    if (demux && (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG))
        canvas = WebPCanvas{WebPDemuxGetI(demux, WEBP_FF_BACKGROUND_COLOR),
                            WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT)};
    WebPDemuxDelete(demux);
    return canvas;
}

bool writeSamples(const QString& folder)
{
    const QDir dir(folder);
    // The names match the rows of addSampleRows(). When the GIF fails, the WebP is not attempted.
    return writeGif(dir.filePath(QStringLiteral("a.gif")), sample()) &&
           writeWebP(dir.filePath(QStringLiteral("a.webp")), sample());
}

void addSampleRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("gif") << QStringLiteral("a.gif");
    QTest::newRow("webp") << QStringLiteral("a.webp");
}

// Qt 6.4's own WebP reader composes some animations wrongly (it skips the
// disposal of frames without alpha); libwebp's decoder is the reference.
Animation readWebP(const QByteArray& bytes)
{
    Animation animation;
    const WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // Gives the byte order of Format_RGBA8888, in which the canvas is wrapped below.
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder, &info)) {
        WebPAnimDecoderDelete(decoder);
        return animation;
    }
    int shown = 0;
    uint8_t* canvas = nullptr;
    int endsAt = 0;
    while (WebPAnimDecoderGetNext(decoder, &canvas, &endsAt)) {
        // The canvas belongs to the decoder, which draws the next frame into it, so each frame
        // needs the deep copy.
        animation.frames << QImage(canvas, int(info.canvas_width), int(info.canvas_height),
                                   int(info.canvas_width) * 4, QImage::Format_RGBA8888)
                                .copy();
        // The decoder reports when a frame ends, counted from the start: 100, 300, 600 and 1000
        // give delays of 100, 200, 300 and 400.
        animation.delays << endsAt - shown;
        shown = endsAt;
    }
    // Turns plays back into repeats, the reverse of writeWebP(): 4 becomes 3, 1 becomes 0 and 0
    // becomes -1.
    animation.loopCount = info.loop_count == 0 ? -1 : int(info.loop_count) - 1;
    WebPAnimDecoderDelete(decoder);
    return animation;
}

namespace {

// Each image's delay as its graphic control extension gives it, in
// milliseconds; -1 for an image without one. Qt's reader reports every
// delay under 20 ms as 100 ms.
QList<int> gifDelays(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return {};
    QList<int> delays;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            GraphicsControlBlock control{};
            delays << (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime * 10
                                                                           : -1);
        }
    }
    DGifCloseFile(gif, &error);
    return delays;
}

} // namespace

Animation read(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.peek(12).endsWith("WEBP"))
        return readWebP(file.readAll());
    Animation animation;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        QImage frame;
        if (!reader.read(&frame))
            break;
        animation.frames << frame;
        animation.delays << reader.nextImageDelay();
    }
    animation.loopCount = reader.loopCount();
    if (file.peek(3) == "GIF") {
        const QList<int> delays = gifDelays(path);
        for (qsizetype i = 0; i < std::min(delays.size(), animation.delays.size()); ++i) {
            if (delays[i] >= 0)
                animation.delays[i] = delays[i];
        }
    }
    return animation;
}

Animation cropped(const Animation& animation, QRect rect)
{
    Animation result = animation;
    // The size may differ from the canvas afterwards. A null rect makes copy() return the whole
    // frame.
    for (QImage& frame : result.frames)
        frame = frame.copy(rect);
    return result;
}

QString difference(const Animation& actual, const Animation& expected)
{
    // Checked first because the loop at the end indexes both lists with the same i.
    if (actual.frames.size() != expected.frames.size())
        return QStringLiteral("%1 frames, not %2")
            .arg(actual.frames.size())
            .arg(expected.frames.size());
    if (actual.delays != expected.delays)
        return QStringLiteral("other delays");
    if (actual.loopCount != expected.loopCount)
        return QStringLiteral("loop count %1, not %2")
            .arg(actual.loopCount)
            .arg(expected.loopCount);
    for (qsizetype i = 0; i < actual.frames.size(); ++i) {
        if (normalized(actual.frames[i]) != normalized(expected.frames[i]))
            return QStringLiteral("frame %1 differs").arg(i);
    }
    return {};
}

QImage normalized(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Drops the colour space without touching the pixels, so that a profile one codec attaches
    // does not count as a difference.
    result.setColorSpace(QColorSpace());
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Codecs may keep or discard the colour under full transparency: 0x00ff0000 and
            // 0x00000000 look the same, and both become 0.
            if (qAlpha(line[x]) == 0)
                line[x] = 0;
        }
    }
    return result;
}

} // namespace AnimationFixtures
