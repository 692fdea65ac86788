// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/FileType.h"

#include <array>

namespace {

struct TypeRow
{
    const char* identifier;
    const char* parent;                    // nearest ancestor, or nullptr
    std::array<const char*, 3> extensions; // preferred first, nullptr-terminated
    const char* mime;
    const char* qtFormat; // nullptr when no codec handles it
};

// Row order is the index behind each FileType; the named accessors below
// depend on it.
constexpr std::array<TypeRow, 10> kTypes{{
    {"public.data", nullptr, {}, "application/octet-stream", nullptr},
    {"public.image", "public.data", {}, "image/*", nullptr},
    {"public.png", "public.image", {"png"}, "image/png", "png"},
    {"public.jpeg", "public.image", {"jpeg", "jpg", "jpe"}, "image/jpeg", "jpeg"},
    {"public.tiff", "public.image", {"tiff", "tif"}, "image/tiff", "tiff"},
    {"com.microsoft.bmp", "public.image", {"bmp"}, "image/bmp", "bmp"},
    {"com.compuserve.gif", "public.image", {"gif"}, "image/gif", "gif"},
    {"public.heic", "public.image", {"heic"}, "image/heic", "heic"},
    {"public.heif", "public.image", {"heif", "hif"}, "image/heif", "heif"},
    {"org.webmproject.webp", "public.image", {"webp"}, "image/webp", "webp"},
}};

enum Index { Data, Image, Png, Jpeg, Tiff, Bmp, Gif, Heic, Heif, Webp };

int indexOf(const char* identifier)
{
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (qstrcmp(kTypes[i].identifier, identifier) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

std::optional<FileType> FileType::fromIdentifier(QStringView identifier)
{
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (identifier == QLatin1StringView(kTypes[i].identifier))
            return FileType(int(i));
    }
    return std::nullopt;
}

std::optional<FileType> FileType::fromExtension(QStringView extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        for (const char* ext : kTypes[i].extensions) {
            if (ext && extension.compare(QLatin1StringView(ext), Qt::CaseInsensitive) == 0)
                return FileType(int(i));
        }
    }
    return std::nullopt;
}

std::optional<FileType> FileType::fromQtFormat(QByteArrayView format)
{
    const QByteArray lower = format.toByteArray().toLower();
    if (lower == "jpg")
        return jpeg();
    if (lower == "tif")
        return tiff();
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (kTypes[i].qtFormat && lower == kTypes[i].qtFormat)
            return FileType(int(i));
    }
    return std::nullopt;
}

FileType FileType::png()
{
    return FileType(Png);
}
FileType FileType::jpeg()
{
    return FileType(Jpeg);
}
FileType FileType::tiff()
{
    return FileType(Tiff);
}
FileType FileType::bmp()
{
    return FileType(Bmp);
}
FileType FileType::gif()
{
    return FileType(Gif);
}
FileType FileType::heic()
{
    return FileType(Heic);
}
FileType FileType::heif()
{
    return FileType(Heif);
}
FileType FileType::webp()
{
    return FileType(Webp);
}
FileType FileType::image()
{
    return FileType(Image);
}
FileType FileType::data()
{
    return FileType(Data);
}

QString FileType::identifier() const
{
    return QString::fromLatin1(kTypes[m_index].identifier);
}

QStringList FileType::ancestors() const
{
    QStringList result;
    for (const char* p = kTypes[m_index].parent; p; p = kTypes[indexOf(p)].parent)
        result << QString::fromLatin1(p);
    return result;
}

bool FileType::conformsTo(const FileType& other) const
{
    return *this == other || ancestors().contains(other.identifier());
}

QString FileType::preferredExtension() const
{
    const char* ext = kTypes[m_index].extensions[0];
    return ext ? QString::fromLatin1(ext) : QString();
}

QStringList FileType::extensions() const
{
    QStringList result;
    for (const char* ext : kTypes[m_index].extensions) {
        if (ext)
            result << QString::fromLatin1(ext);
    }
    return result;
}

QString FileType::mimeType() const
{
    return QString::fromLatin1(kTypes[m_index].mime);
}

QByteArray FileType::qtFormat() const
{
    const char* format = kTypes[m_index].qtFormat;
    return format ? QByteArray(format) : QByteArray();
}
