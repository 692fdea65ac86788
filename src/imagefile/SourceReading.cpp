// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceReading.h"

#include "heif/HeifHandler.h"
#include "Metadata.h"
#include "tiff/TiffWriter.h"

#include <algorithm>
#include <QFile>
#include <QtEndian>

namespace {

struct ChunkHeader
{
    QByteArray fourcc;
    quint32 size = 0;
};

bool readChunkHeader(QIODevice& device, ChunkHeader& header)
{
    char bytes[8];
    if (device.read(bytes, 8) != 8)
        return false;
    header.fourcc = QByteArray(bytes, 4);
    header.size = qFromLittleEndian<quint32>(bytes + 4);
    return true;
}

// Chunks are padded to an even size.
bool skipChunk(QIODevice& device, const ChunkHeader& header)
{
    return device.seek(device.pos() + qint64(header.size) + (header.size & 1));
}

} // namespace

namespace ImageFile {

bool isLossyWebP(QIODevice& device)
{
    char riff[12];
    if (device.read(riff, 12) != 12 || QByteArrayView(riff, 4) != "RIFF" ||
        QByteArrayView(riff + 8, 4) != "WEBP")
        return false;
    // A simple file is one VP8 or VP8L chunk; an extended one (VP8X) puts
    // metadata and alpha first, and an animation wraps its first frame's
    // chunks in an ANMF chunk, whose own content is read on.
    constexpr qint64 kFrameHeaderBytes = 16;
    ChunkHeader header;
    while (readChunkHeader(device, header)) {
        if (header.fourcc == "VP8 ")
            return true;
        if (header.fourcc == "VP8L")
            return false;
        if (header.fourcc == "ANMF") {
            if (!device.seek(device.pos() + kFrameHeaderBytes))
                return false;
            continue;
        }
        if (!skipChunk(device, header))
            return false;
    }
    return false;
}

QImageIOHandler::Transformations transformationFor(int orientation)
{
    // The Exif orientation values in order, as Qt's JPEG reader maps them.
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

QImageIOHandler::Transformations exifTransformation(const FileType& type,
                                                    const SourceTraits& source)
{
    if (type.traits().orientation != FileType::Orientation::Exif)
        return QImageIOHandler::TransformationNone;
    return transformationFor(Metadata::orientation(source.metadata.exif));
}

SourceTraits inspectSource(const QString& path, const FileType& type, QImageReader& reader,
                           bool mayHoldMetadata)
{
    using ExifXmp = FileType::ExifXmp;
    const FileType::Traits& can = type.traits();
    SourceTraits traits;
    if (can.loss == FileType::Loss::Lossy) {
        traits.lossy = true;
    } else if (can.loss == FileType::Loss::PerFile) {
        // The reader's own file, looked at from its start and left where
        // the reader had it.
        QIODevice* file = reader.device();
        const qint64 at = file->pos();
        traits.lossy = file->seek(0) && isLossyWebP(*file);
        file->seek(at);
    }

    if (can.exifAndXmp == ExifXmp::HandlerText) {
        traits.metadata.exif = QByteArray::fromBase64(
            reader.text(QString::fromLatin1(HeifHandler::kExifKey)).toLatin1());
        traits.metadata.xmp = QByteArray::fromBase64(
            reader.text(QString::fromLatin1(HeifHandler::kXmpKey)).toLatin1());
        traits.turnedByDecoder =
            reader.text(QString::fromLatin1(HeifHandler::kTurnedKey)) == QLatin1String("1");
    } else if (mayHoldMetadata &&
               (can.exifAndXmp == ExifXmp::Exiv2 || can.exifAndXmp == ExifXmp::Encoder)) {
        traits.metadata = Metadata::read(path);
    }
    // The file identity checked before saving keeps this the file read.
    traits.path = path;
    // A writer that keeps every page (TiffWriter) counts them as it copies
    // them; a format whose later images are not written again, by its reader.
    if (can.pages == FileType::Pages::All)
        traits.pageCount = TiffWriter::pageCount(path);
    else if (can.pages == FileType::Pages::FirstOnly)
        traits.pageCount = std::max(1, reader.imageCount());
    return traits;
}

} // namespace ImageFile
