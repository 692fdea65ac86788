// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebPAnimation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <QColorSpace>
#include <QCoreApplication>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

// The largest side a WebP canvas may have.
constexpr int kMaxSide = 16383;

// Lets a unique_ptr free the object with libwebp's own function, so the early returns below need
// no cleanup; the two deleters after it do the same.
struct DecoderDeleter
{
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

struct EncoderDeleter
{
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

struct MuxDeleter
{
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Owns what libwebp hands out as WebPData.
struct OwnedData
{
    WebPData data;
    // Starts out empty, so the destructor may clear it even when libwebp never filled it.
    OwnedData() { WebPDataInit(&data); }
    ~OwnedData() { WebPDataClear(&data); }
    // A copy would hold the same pointer and free it a second time.
    OwnedData(const OwnedData&) = delete;
    OwnedData& operator=(const OwnedData&) = delete;
};

QString encoderFailure(const char* what)
{
    return QCoreApplication::translate("ImageFile", "the WebP encoder failed: %1")
        .arg(QString::fromUtf8(what));
}

// A view, not a copy: bytes must outlive the result and stay unmodified while libwebp reads
// through it.
WebPData dataOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// The colour profile and metadata chunks, set on the assembled animation.
std::optional<QByteArray> withChunks(const WebPData& animation, const QByteArray& icc,
                                     const ImageFile::EmbeddedMetadata& metadata)
{
    const auto assembled = [&] {
        return QByteArray(reinterpret_cast<const char*>(animation.bytes),
                          qsizetype(animation.size));
    };
    // With nothing to add, the mux is skipped and the animation's bytes are copied as they are.
    if (icc.isEmpty() && metadata.isEmpty())
        return assembled();
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&animation, 1));
    if (!mux)
        return std::nullopt;
    for (const auto& [fourcc, bytes] : {std::pair{"ICCP", icc}, std::pair{"EXIF", metadata.exif},
                                        std::pair{"XMP ", metadata.xmp}}) {
        const WebPData chunk = dataOf(bytes);
        // An empty chunk is left out rather than written with no content. The final 1 has the mux
        // keep its own copy of the bytes.
        if (!bytes.isEmpty() && WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) != WEBP_MUX_OK)
            return std::nullopt;
    }
    OwnedData output;
    if (WebPMuxAssemble(mux.get(), &output.data) != WEBP_MUX_OK)
        return std::nullopt;
    // Copied before output's destructor frees the buffer.
    return QByteArray(reinterpret_cast<const char*>(output.data.bytes),
                      qsizetype(output.data.size));
}

} // namespace

namespace ImageFile::WebPAnimation {

// Works all or nothing: a failure at a later frame drops those already decoded.
std::optional<Frames> decode(const QByteArray& file)
{
    const WebPData data = dataOf(file);
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return std::nullopt;
    // QImage's RGBA8888: bytes in that order, alpha not premultiplied.
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return std::nullopt;
    Frames frames;
    // The format counts plays, 0 for ever; QImageReader counts repeats.
    frames.timing.loopCount = info.loop_count == 0 ? -1 : int(info.loop_count) - 1;
    frames.timing.frameCount = int(info.frame_count);
    frames.timing.background = info.bgcolor;
    // The decoder gives the time each frame ends, so a delay is the difference from the end
    // before: ends of 100 and 250 ms give delays of 100 and 150.
    int shown = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        // Points into the decoder's own buffer, which the next frame overwrites; hence the copy by
        // rows into a QImage.
        uint8_t* canvas = nullptr;
        int endsAt = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &endsAt))
            return std::nullopt;
        QImage frame(int(info.canvas_width), int(info.canvas_height), QImage::Format_RGBA8888);
        if (frame.isNull())
            return std::nullopt;
        const std::size_t rowBytes = std::size_t(info.canvas_width) * 4;
        for (int y = 0; y < frame.height(); ++y)
            std::memcpy(frame.scanLine(y), canvas + rowBytes * std::size_t(y), rowBytes);
        frames.images << frame;
        frames.timing.delays << endsAt - shown;
        shown = endsAt;
    }
    // Past this check images, delays and frameCount agree, so one index serves them all.
    if (frames.images.size() != frames.timing.frameCount)
        return std::nullopt;
    return frames;
}

// Checks the frames, feeds them to the encoder with their start times, assembles the animation,
// and last adds the profile and metadata to the finished bytes.
Result<QByteArray> encode(const QList<QImage>& frames, const Animation& timing, bool lossy,
                          int quality, const EmbeddedMetadata& metadata)
{
    const auto fail = [](const char* what) -> Result<QByteArray> {
        return Failure(Failure::Kind::EncodeFailed, encoderFailure(what));
    };
    // Comes first because the size below is read from the first frame.
    if (frames.isEmpty())
        return fail("no frames");
    const QSize size = frames.first().size();
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide ||
        std::any_of(frames.begin(), frames.end(),
                    [&](const QImage& f) { return f.size() != size; }))
        return fail("frames of a size WebP cannot hold");

    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return fail("version mismatch");
    // The format counts plays, 0 for ever; QImageReader counts repeats.
    options.anim_params.loop_count =
        timing.loopCount < 0 ? 0 : std::min(timing.loopCount + 1, 0xffff);
    // Without a background, the default set by the options' initialisation stays.
    if (timing.background)
        options.anim_params.bgcolor = *timing.background;
    config.lossless = lossy ? 0 : 1;
    // In lossless mode quality sets the effort spent on compression, not fidelity, so the caller's
    // value is used for lossy only.
    config.quality = lossy ? float(quality) : 70.0f;
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &options));
    if (!encoder)
        return fail("out of memory");

    // The encoder takes start times, the reverse of decode: delays of 100 and 150 start the frames
    // at 0 and 100, and leave 250 as the end.
    int timestamp = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // The import below reads bytes in R, G, B, A order with alpha not premultiplied.
        const QImage frame = frames[i].convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        if (!WebPPictureInit(&picture))
            return fail("version mismatch");
        picture.width = size.width();
        picture.height = size.height();
        // Set before the import, which then keeps the pixels as ARGB instead of converting them to
        // YUV, a step that would lose colour even in lossless mode.
        picture.use_argb = 1;
        const bool imported =
            WebPPictureImportRGBA(&picture, frame.constBits(), int(frame.bytesPerLine()));
        const bool added =
            imported && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        // Freed before the result is looked at, so a failed frame releases its pixels too.
        WebPPictureFree(&picture);
        if (!added)
            return fail(WebPAnimEncoderGetError(encoder.get()));
        // A missing delay counts as 0 and a negative one is raised to 0, so timestamps never run
        // backwards.
        timestamp += std::max(0, timing.delays.value(i));
    }
    OwnedData animation;
    // The null frame ends the sequence, and its timestamp, by now the sum of the delays, gives the
    // last frame its duration.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &animation.data))
        return fail(WebPAnimEncoderGetError(encoder.get()));
    // One profile serves the whole file, so the other frames' colour spaces are not consulted; an
    // invalid one becomes an empty array, which withChunks leaves out.
    const QColorSpace colourSpace = frames.first().colorSpace();
    auto bytes = withChunks(
        animation.data, colourSpace.isValid() ? colourSpace.iccProfile() : QByteArray(), metadata);
    if (!bytes)
        return fail("couldn’t add the metadata");
    return std::move(*bytes);
}

} // namespace ImageFile::WebPAnimation
