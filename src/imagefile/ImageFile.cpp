// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"

#include "bmp/BmpHeader.h"
#include "bmp/BmpProfile.h"
#include "CodecAccess.h"
#include "EncodeOptions.h"
#include "filesystem/NativePath.h"
#include "gif/GifBlocks.h"
#include "ImageHeader.h"
#include "jpeg/JpegDecode.h"
#include "png/PngChunks.h"
#include "png/PngDecode.h"
#include "SourceReading.h"
#include "SpareCores.h"
#include "tiff/TiffCheck.h"
#include "webp/WebPAnimation.h"
#include "WritableType.h"

#include <cerrno>
#include <fcntl.h>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QtPlugin>
#include <sys/stat.h>
#include <unistd.h>

Q_IMPORT_PLUGIN(HeifPlugin)
Q_IMPORT_PLUGIN(GifWritePlugin)
Q_IMPORT_PLUGIN(BmpAlphaWritePlugin)

namespace {

// Qt refuses decodes above 128 MB; a 50-megapixel photo needs 200 MB as
// 32-bit pixels and twice that at 16 bits per channel. Larger images are
// still refused before anything is allocated.
constexpr int kDecodeLimitMegabytes = 1024;
constexpr qint64 kDecodeLimitBytes = qint64(kDecodeLimitMegabytes) * 1024 * 1024;

void raiseDecodeLimit()
{
    static const bool once = [] {
        QImageReader::setAllocationLimit(kDecodeLimitMegabytes);
        return true;
    }();
    Q_UNUSED(once);
}

// What QImageReader's own auto-transform does, but keeping the colour
// space, which Qt 6.4 drops when it turns an image.
QImage transformed(QImage image, QImageIOHandler::Transformations transformations)
{
    if (transformations == QImageIOHandler::TransformationNone)
        return image;
    const QColorSpace colorSpace = image.colorSpace();
    image = image.mirrored(transformations & QImageIOHandler::TransformationMirror,
                           transformations & QImageIOHandler::TransformationFlip);
    if (transformations & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    image.setColorSpace(colorSpace);
    return image;
}

// Whether an image of this size fits the decode limit, counted as Qt counts
// it before decoding: four bytes a pixel.
bool withinDecodeLimit(QSize size)
{
    if (!size.isValid())
        return true;
    return qint64(size.width()) * 4 <= kDecodeLimitBytes / std::max(size.height(), 1);
}

// Why the file at path did not decode, given what the reader said before
// it tried: looked into only after a failure, so a good file costs nothing.
Failure diagnose(const QString& path, const QByteArray& format, QSize size)
{
    using Kind = Failure::Kind;
    using ImageFile::loadFailure;
    const QByteArray name = NativePath::toBytes(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        return loadFailure(error == ENOENT ? Kind::Missing : Kind::Unreadable, error);
    }
    if (S_ISDIR(st.st_mode))
        return loadFailure(Kind::Unreadable, EISDIR);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return loadFailure(Kind::Unreadable, errno);
    ::close(fd);
    if (format.isEmpty())
        return loadFailure(Kind::NotAnImage);
    if (!withinDecodeLimit(size))
        return loadFailure(Kind::TooLarge);
    return loadFailure(Kind::Damaged);
}

// An animated WebP's frames as libwebp composes them (see WebPAnimation)
// from the whole of file, in the colour space Qt's reader gave the first.
Result<void> readWebPFrames(QIODevice& file, ImageFile::Animation& animation, QList<QImage>& frames)
{
    auto decoded = file.seek(0) ? ImageFile::WebPAnimation::decode(file.readAll()) : std::nullopt;
    if (!decoded || decoded->timing.frameCount != animation.frameCount ||
        decoded->images.first().size() != frames.first().size())
        return ImageFile::loadFailure(Failure::Kind::Damaged);
    const QColorSpace colourSpace = frames.first().colorSpace();
    frames.clear();
    for (QImage& frame : decoded->images) {
        frame.setColorSpace(colourSpace);
        frames << std::move(frame);
    }
    animation = std::move(decoded->timing);
    return {};
}

// Reads an animation's frames into frames, which holds the first already
// (not yet turned), and every frame's delay. A frame that does not decode
// fails the whole file, and so do frames that hold more than the decode
// limit together.
Result<void> readFrames(QImageReader& reader, const FileType& type, ImageFile::Animation& animation,
                        QList<QImage>& frames)
{
    using Kind = Failure::Kind;
    if (frames.first().sizeInBytes() > kDecodeLimitBytes / animation.frameCount)
        return ImageFile::loadFailure(Kind::TooLarge);
    if (type.traits().codec == FileType::Codec::WebP)
        return readWebPFrames(*reader.device(), animation, frames);
    animation.delays = {reader.nextImageDelay()};
    while (frames.size() < animation.frameCount) {
        QImage frame;
        if (!reader.read(&frame) || frame.isNull())
            return ImageFile::loadFailure(Kind::Damaged);
        animation.delays << reader.nextImageDelay();
        frames << std::move(frame);
    }
    return {};
}

// The encoder's own failure, said as the user reads it.
Result<QByteArray> encodedOrFailure(Result<QByteArray> encoded)
{
    if (encoded)
        return encoded;
    const Failure& failure = encoded.error();
    return Failure(failure.kind(),
                   QCoreApplication::translate("ImageFile", "couldn’t encode the image: %1")
                       .arg(failure.reason()),
                   failure.errorNumber());
}

WriteResult writeEncoded(const Result<QByteArray>& encoded, const QString& path, WriteMode mode,
                         const std::optional<FileIdentity>& expected, AtomicFile::Keeper* keeper)
{
    if (!encoded)
        return encoded.error();
    return writeAtomically(path, *encoded, mode, expected, keeper);
}

Failure framesLost(int frameCount)
{
    return Failure(Failure::Kind::Refused, ImageFile::framesLostReason(frameCount));
}

} // namespace

namespace ImageFile {

const QList<FileType>& acceptedTypes()
{
    return FileType::all();
}

QList<FileType> writableTypes()
{
    createPluginsOnce();
    const QStringList writable = writableIdentifiers();
    QList<FileType> types;
    for (const FileType& type : acceptedTypes()) {
        if (writable.contains(type.identifier()))
            types << type;
    }
    return types;
}

Failure loadFailure(Failure::Kind kind, int error)
{
    const auto text = [&]() -> QString {
        switch (kind) {
        case Failure::Kind::Missing:
            return QCoreApplication::translate("ImageFile", "no such file");
        case Failure::Kind::Unreadable:
            return QCoreApplication::translate("ImageFile", "unreadable: %1")
                .arg(systemErrorText(error));
        case Failure::Kind::Damaged:
            return QCoreApplication::translate("ImageFile", "damaged or incomplete image");
        case Failure::Kind::TooLarge:
            return QCoreApplication::translate("ImageFile", "larger than the decode limit");
        default:
            return QCoreApplication::translate("ImageFile", "not an image");
        }
    };
    return Failure(kind, text(), error);
}

Result<DecodedFile> load(const QString& path, Keep keep, StripSink* strips)
{
    const SpareCores::Busy busy;
    if (auto refusal = refusalBeforeReading(path))
        return *refusal;
    raiseDecodeLimit();
    createPluginsOnce();
    const auto file = openForReading(path);
    // A reader handed a closed file opens it by its empty name, and warns.
    if (!file->isOpen())
        return diagnose(path, {}, {});
    QImageReader reader(file.get());
    ImageHeader::decideFormat(reader);
    const QByteArray format = reader.format();
    const std::optional<FileType> named = FileType::fromQtFormat(format);
    const auto codecIs = [&](FileType::Codec codec) {
        return named && named->traits().codec == codec;
    };
    // A PNG or a JPEG is decoded here when it can be, with no reader made;
    // the rest, and every file these cannot take, through Qt's reader.
    std::optional<QImage> direct;
    // exiv2 need not open a PNG without a chunk its Exif or XMP could be in.
    bool mayHoldMetadata = true;
    if (codecIs(FileType::Codec::Png)) {
        const PngChunks::Walk chunks = PngChunks::walk(*file);
        if (chunks.refusal)
            return *chunks.refusal;
        mayHoldMetadata = chunks.exifOrXmp;
        direct = PngDecode::decode(*file, kDecodeLimitBytes);
        if (!direct && !file->seek(0))
            return diagnose(path, format, {});
    }
    // Qt's readers fill the rows of a BMP cut short, and read a GIF cut
    // short as fewer frames: both are judged by their lengths first. The
    // GIF's bytes, read for its walk, are the ones Qt's reader then decodes.
    QByteArray gifBytes;
    QBuffer gifDevice(&gifBytes);
    std::optional<GifBlocks::Walk> gifBlocks;
    if (codecIs(FileType::Codec::Gif) && file->seek(0)) {
        gifBytes = file->readAll();
        gifBlocks = GifBlocks::walk(gifBytes);
        if (gifDevice.open(QIODevice::ReadOnly))
            reader.setDevice(&gifDevice);
    }
    if ((gifBlocks && !gifBlocks->whole) ||
        (codecIs(FileType::Codec::Bmp) && BmpHeader::isShort(*file)))
        return loadFailure(Failure::Kind::Damaged);
    const bool pngDecodedHere = direct.has_value();
    // Asked first: a reader that refuses an image over the limit forgets its
    // size. Reading the header here costs nothing; the decode reads it anyway.
    const QSize size = pngDecodedHere ? direct->size() : reader.size();
    std::shared_ptr<JpegCrop::Decoded> jpegBlocks;
    // A JPEG is turned as the lossless crop reads its header, whichever
    // decoder gives the pixels.
    std::optional<int> jpegOrientation;
    if (codecIs(FileType::Codec::Jpeg) && keep == Keep::JpegBlocks) {
        // One pass over the coded data gives the pixels and the blocks a
        // crop cuts, of the very bytes decoded.
        if (const auto whole = openForReading(path); whole->isOpen()) {
            auto decoded = strips ? JpegCrop::Decoded::decode(*whole, kDecodeLimitBytes, *strips)
                                  : JpegCrop::Decoded::decode(*whole, kDecodeLimitBytes);
            if (!decoded)
                return decoded.error();
            jpegBlocks = std::move(*decoded);
        }
        if (jpegBlocks) {
            if (QImage image = jpegBlocks->takeImage(); !image.isNull())
                direct = std::move(image);
            if (const auto header = JpegCrop::headerOf(*jpegBlocks))
                jpegOrientation = header->orientation;
        }
    }
    // A file the blocks were not read from is decoded plainly, which also
    // tells a damaged one from one left to Qt's reader: that takes the
    // damaged as whole.
    if (codecIs(FileType::Codec::Jpeg) && !jpegBlocks) {
        JpegDecode::Outcome decoded = JpegDecode::decode(path, kDecodeLimitBytes);
        if (decoded.damaged)
            return loadFailure(Failure::Kind::Damaged);
        if (!decoded.image.isNull())
            direct = std::move(decoded.image);
        jpegOrientation = decoded.orientation;
    }
    // The strips have had every pixel: no image is kept.
    const bool stripped = strips && jpegBlocks && jpegBlocks->decodedHere();
    QImage image;
    if (direct)
        image = std::move(*direct);
    else if (!stripped && (!reader.read(&image) || image.isNull()))
        return diagnose(path, format, size);
    // Qt's reader leaves a BMP's embedded profile unread.
    if (codecIs(FileType::Codec::Bmp)) {
        if (const QColorSpace embedded = QColorSpace::fromIccProfile(BmpProfile::read(*file));
            embedded.isValid())
            image.setColorSpace(embedded);
    }
    // Qt's reader decodes a TIFF's first page only.
    if (codecIs(FileType::Codec::Tiff)) {
        if (auto whole = TiffCheck::wholePages(path, kDecodeLimitBytes); !whole)
            return whole.error();
    }

    const FileType detected =
        named
            ? *named
            : FileType::fromExtension(QFileInfo(path).suffix().toLower()).value_or(FileType::png());
    SourceTraits source = inspectSource(path, detected, reader, mayHoldMetadata);
    if (detected.traits().animation) {
        source.animation.frameCount = std::max(1, reader.imageCount());
        source.animation.loopCount = reader.loopCount();
        if (gifBlocks && gifBlocks->images() != source.animation.frameCount)
            return loadFailure(Failure::Kind::Damaged);
    }
    // Qt's PNG reader does not turn images; asking it would make one.
    const auto turn =
        jpegOrientation ? transformationFor(*jpegOrientation)
        : !pngDecodedHere && reader.supportsOption(QImageIOHandler::ImageTransformation)
            ? reader.transformation()
            : exifTransformation(detected, source);
    QList<QImage> frames;
    if (source.animation.isAnimated()) {
        frames << image;
        if (auto read = readFrames(reader, detected, source.animation, frames); !read)
            return read.error();
        if (gifBlocks)
            GifBlocks::takeDelays(*gifBlocks, source.animation.delays);
        for (QImage& frame : frames)
            frame = transformed(std::move(frame), turn);
        image = frames.first();
    } else if (stripped) {
        strips->finish(turn);
    } else {
        image = transformed(std::move(image), turn);
    }
    return DecodedFile{std::move(image), detected, std::move(source), std::move(frames),
                       std::move(jpegBlocks)};
}

QString framesLostReason(int frameCount)
{
    return QCoreApplication::translate("ImageFile",
                                       "the image has %1 frames and they can’t all be written")
        .arg(frameCount);
}

bool writesEveryFrame(const FileType& type, const SourceTraits& source)
{
    if (!source.animation.isAnimated())
        return true;
    createPluginsOnce();
    return writesAnimation(writableType(type, writableIdentifiers()));
}

Result<QByteArray> encode(const QImage& image, const FileType& type, const SourceTraits& source)
{
    const SpareCores::Busy busy;
    // One image stands for one frame: the others would be lost.
    if (source.animation.isAnimated())
        return framesLost(source.animation.frameCount);
    createPluginsOnce();
    const FileType output = writableType(type, writableIdentifiers());
    // Only a writer that keeps every page carries a source's later pages
    // over; none here can copy a HEIF's other images without coding them
    // again, with loss.
    if (source.pageCount > 1 && output.traits().pages != FileType::Pages::All) {
        return Failure(
            Failure::Kind::Refused,
            QCoreApplication::translate(
                "ImageFile", "it holds %1 images and only the first can be written again")
                .arg(source.pageCount));
    }
    return encodedOrFailure(encodeInMemory(image, output, source));
}

Result<QByteArray> encodeFrames(const QList<QImage>& frames, const FileType& type,
                                const SourceTraits& source)
{
    const SpareCores::Busy busy;
    if (!source.animation.isAnimated())
        return encode(frames.value(0), type, source);
    const int count = source.animation.frameCount;
    if (frames.size() != count || !writesEveryFrame(type, source))
        return framesLost(count);
    const FileType output = writableType(type, writableIdentifiers());
    return encodedOrFailure(encodeAnimationInMemory(frames, output, source));
}

bool encodesPaddedRows(const QImage& cut, const FileType& type, const SourceTraits& source)
{
    createPluginsOnce();
    return writesPaddedRows(cut, writableType(type, writableIdentifiers()), source);
}

bool padsInRows(const QString& path)
{
    if (refusalBeforeReading(path))
        return false;
    const auto file = openForReading(path);
    return file->isOpen() && ImageHeader::formatOf(file->read(ImageHeader::kMagicBytes)) ==
                                 FileType::jpeg().qtFormat();
}

Result<QByteArray> encodePadded(const QImage& cut, QSize size, QPoint at, QRgb fill,
                                const FileType& type, const SourceTraits& source)
{
    if (!encodesPaddedRows(cut, type, source))
        return Failure(Failure::Kind::Refused,
                       QCoreApplication::translate("ImageFile", "the encoder failed"));
    const FileType output = writableType(type, writableIdentifiers());
    return encodedOrFailure(encodePaddedInMemory(cut, size, at, fill, output, source));
}

WriteResult saveFrames(const QList<QImage>& frames, const QString& path, const FileType& type,
                       const SourceTraits& source, WriteMode mode,
                       const std::optional<FileIdentity>& expected, AtomicFile::Keeper* keeper)
{
    return writeEncoded(encodeFrames(frames, type, source), path, mode, expected, keeper);
}

WriteResult save(const QImage& image, const QString& path, const FileType& type,
                 const SourceTraits& source, WriteMode mode,
                 const std::optional<FileIdentity>& expected, AtomicFile::Keeper* keeper)
{
    return writeEncoded(encode(image, type, source), path, mode, expected, keeper);
}

} // namespace ImageFile
