#include "ImageFile.h"

#include "EncodeOptions.h"
#include "SourceInspection.h"
#include "WritableType.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QtPlugin>

Q_IMPORT_PLUGIN(HeifPlugin)
Q_IMPORT_PLUGIN(GifWritePlugin)
Q_IMPORT_PLUGIN(BmpAlphaWritePlugin)

namespace {

// Qt refuses decodes above 128 MB; a 50-megapixel photo needs 200 MB as
// 32-bit pixels and twice that at 16 bits per channel. Larger images are
// still refused before anything is allocated.
constexpr int kDecodeLimitMegabytes = 1024;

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

} // namespace

namespace ImageFile {

const QList<FileType>& acceptedTypes()
{
    static const QList<FileType> types{FileType::png(),  FileType::jpeg(), FileType::tiff(),
                                       FileType::bmp(),  FileType::gif(),  FileType::heic(),
                                       FileType::heif(), FileType::webp()};
    return types;
}

std::optional<Loaded> load(const QString& path)
{
    raiseDecodeLimit();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;

    std::optional<FileType> type = FileType::fromQtFormat(format);
    if (!type)
        type = FileType::fromExtension(QFileInfo(path).suffix().toLower());
    const FileType detected = type.value_or(FileType::png());
    SourceTraits source = inspectSource(path, detected, reader);
    const auto turn = reader.supportsOption(QImageIOHandler::ImageTransformation)
                          ? reader.transformation()
                          : exifTransformation(detected, source);
    return Loaded{transformed(std::move(image), turn), detected, std::move(source)};
}

bool save(const QImage& image, const QString& path, const FileType& type,
          const SourceTraits& source)
{
    const FileType output = writableType(type, writableIdentifiers());
    const std::optional<QByteArray> encoded = encode(image, output, source);
    if (!encoded)
        return false;

    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit)
    // fails the encoder: flushing a buffer at commit can lose that error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(*encoded) != encoded->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ImageFile
