// SPDX-License-Identifier: GPL-3.0-or-later
// What a file holds besides its pixels, and how it is carried into a new
// file: the input is read as a file (Exif and XMP through exiv2), as the
// raw Exif and XMP blocks a HEIF file hands over unparsed, and as an ICC
// profile; what each gives is made upright and written into a fresh file of
// every format that takes it.
#include "FuzzInput.h"
#include "imagefile/ImageFile.h"
#include "Metadata.h"

#include <QColorSpace>

namespace {

// Small enough that an encode costs little, odd so that no row is aligned.
constexpr QSize kSampleSize(7, 5);

QImage sample()
{
    QImage image(kSampleSize, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 36, y * 50, 128, x == 0 ? 0 : 255));
    }
    return image;
}

// A fresh file of each format whose metadata exiv2 reads; HEIF's goes
// through its own handler and is reached through the encode target.
const QList<QByteArray>& freshFiles()
{
    using ExifXmp = FileType::ExifXmp;
    static const QList<QByteArray> files = [] {
        QList<QByteArray> encoded;
        for (const FileType& type : FileType::all()) {
            const ExifXmp way = type.traits().exifAndXmp;
            if (way == ExifXmp::Exiv2 || way == ExifXmp::Encoder)
                encoded << ImageFile::encode(sample(), type).value_or(QByteArray());
        }
        return encoded;
    }();
    return files;
}

void carry(const ImageFile::EmbeddedMetadata& metadata)
{
    const ImageFile::EmbeddedMetadata upright = ImageFile::Metadata::upright(metadata, kSampleSize);
    static_cast<void>(ImageFile::Metadata::orientation(upright.exif));
    for (const QByteArray& file : freshFiles())
        static_cast<void>(ImageFile::Metadata::insert(file, upright));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString path = FuzzInput::write(data, size);
    if (!path.isEmpty()) {
        const ImageFile::EmbeddedMetadata read = ImageFile::Metadata::read(path);
        static_cast<void>(ImageFile::Metadata::orientation(read.exif));
        carry(read);
    }
    static_cast<void>(ImageFile::Metadata::orientation(bytes));
    carry({bytes, bytes});

    const QColorSpace profile = QColorSpace::fromIccProfile(bytes);
    if (profile.isValid()) {
        QImage image = sample();
        image.setColorSpace(profile);
        for (const FileType& type : {FileType::png(), FileType::bmp(), FileType::jpeg(),
                                     FileType::tiff(), FileType::webp()})
            static_cast<void>(ImageFile::encode(image, type));
    }
    return 0;
}
