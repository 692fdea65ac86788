#include "ImageFile.h"

#include "WritableType.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QtPlugin>

Q_IMPORT_PLUGIN(HeifPlugin)
Q_IMPORT_PLUGIN(GifWritePlugin)

namespace {

// Qt refuses decodes above 128 MB; a 50-megapixel photo needs 200 MB as
// 32-bit pixels and twice that at 16 bits per channel. Larger images are
// still refused before anything is allocated.
constexpr int kDecodeLimitMegabytes = 1024;

constexpr int kJpegQuality = 92;

void raiseDecodeLimit()
{
    static const bool once = [] {
        QImageReader::setAllocationLimit(kDecodeLimitMegabytes);
        return true;
    }();
    Q_UNUSED(once);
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
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;

    std::optional<FileType> type = FileType::fromQtFormat(format);
    if (!type)
        type = FileType::fromExtension(QFileInfo(path).suffix().toLower());
    return Loaded{image, type.value_or(FileType::png())};
}

bool save(const QImage& image, const QString& path, const FileType& type)
{
    const FileType output = writableType(type, writableIdentifiers());
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit)
    // fails the encoder: flushing a buffer at commit can lose that error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QImageWriter writer(&file, output.qtFormat());
    if (output == FileType::jpeg())
        writer.setQuality(kJpegQuality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ImageFile
