// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/FileType.h"

#include "bmp/BmpAlphaWriteHandler.h"

#include <array>
#include <string_view>

namespace {

using Codec = FileType::Codec;
using Writer = FileType::Writer;
using Pages = FileType::Pages;
using ExifXmp = FileType::ExifXmp;
using Orientation = FileType::Orientation;
using Loss = FileType::Loss;

// Rows hold only pointers to string literals and plain values, so the table is a compile-time
// constant that the static_asserts below can read. The FileType accessors reach their row through
// m_index, so a row's position in kFormats is the type's identity.
struct Row
{
    const char* identifier;
    // Slots that a row leaves out are null: PNG fills one of three, JPEG all three. Readers of the
    // whole array therefore test each entry, while preferredExtension() takes slot 0 untested, so
    // every row must fill it.
    std::array<const char*, 3> extensions; // preferred first, nullptr-terminated
    const char* mime;
    // fromQtFormat lowers its argument but not these names, so a name with a capital here would
    // never match.
    std::array<const char*, 2> qtFormats; // the writer's name first
    // Fields a row doesn't name keep their defaults, and the designated initializers must follow
    // the order in which Traits declares its fields.
    FileType::Traits traits;
};

// A JPEG and a lossy WebP are written at this quality.
constexpr int kLossyQuality = 92;
// Qt's WebP writer switches to the lossless coder at quality 100.
constexpr int kWebPLossless = 100;

// HEIC and HEIF differ only in their names: both are libheif's.
constexpr FileType::Traits kHeifTraits{.codec = Codec::Heif,
                                       .pages = Pages::FirstOnly,
                                       .exifAndXmp = ExifXmp::HandlerText,
                                       .orientation = Orientation::Decoder,
                                       .loss = Loss::Lossy};

// One row per accepted format; a new format is a row here and its codec's
// own files. The order is the accepted types' order, which the open dialog
// and the desktop file list show.
constexpr std::array<Row, 8> kFormats{{
    {"public.png",
     {"png"},
     "image/png",
     {"png"},
     {.codec = Codec::Png,
      .writer = Writer::Png,
      .exifAndXmp = ExifXmp::Exiv2,
      .orientation = Orientation::Exif}},
    {"public.jpeg",
     {"jpeg", "jpg", "jpe"},
     "image/jpeg",
     {"jpeg", "jpg"},
     {.codec = Codec::Jpeg,
      .exifAndXmp = ExifXmp::Exiv2,
      .orientation = Orientation::Decoder,
      .loss = Loss::Lossy,
      .losslessCrop = true,
      .lossyQuality = kLossyQuality,
      .losslessQuality = kLossyQuality}},
    {"public.tiff",
     {"tiff", "tif"},
     "image/tiff",
     {"tiff", "tif"},
     {.codec = Codec::Tiff,
      .writer = Writer::Tiff,
      .pages = Pages::All,
      .exifAndXmp = ExifXmp::Encoder,
      .orientation = Orientation::Decoder}},
    {"com.microsoft.bmp",
     {"bmp"},
     "image/bmp",
     {"bmp"},
     {.codec = Codec::Bmp,
      .alphaFormat = BmpAlphaWriteHandler::kWriteOnlyFormat,
      .writerStoresRowPadding = true}},
    {"com.compuserve.gif",
     {"gif"},
     "image/gif",
     {"gif"},
     {.codec = Codec::Gif, .animation = true, .writerIgnoresStride = true}},
    {"public.heic", {"heic"}, "image/heic", {"heic"}, kHeifTraits},
    {"public.heif", {"heif", "hif"}, "image/heif", {"heif"}, kHeifTraits},
    {"org.webmproject.webp",
     {"webp"},
     "image/webp",
     {"webp"},
     {.codec = Codec::WebP,
      .animation = true,
      .exifAndXmp = ExifXmp::Exiv2,
      .orientation = Orientation::Exif,
      .loss = Loss::PerFile,
      .lossyQuality = kLossyQuality,
      .losslessQuality = kWebPLossless,
      .writerIgnoresStride = true}},
}};

// The named accessors' rows.
enum Index { Png, Jpeg, Tiff, Bmp, Gif, Heic, Heif, Webp };

// Going through std::string_view compares the text; comparing the const char* directly would
// compare addresses.
constexpr bool rowIs(Index index, std::string_view identifier)
{
    return kFormats[index].identifier == identifier;
}
// Only TiffWriter copies a source's later pages, and counts them.
constexpr bool onlyTiffWriterKeepsPages()
{
    // Any row with Pages::All must use Writer::Tiff, since laterPagesCost asks
    // TiffWriter::pageCount about such files and encodeInMemory hands only that writer's types to
    // TiffWriter.
    for (const Row& row : kFormats) {
        if (row.traits.pages == Pages::All && row.traits.writer != Writer::Tiff)
            return false;
    }
    return true;
}
static_assert(onlyTiffWriterKeepsPages());

// Ties each Index enumerator to its row. Swapping the PNG and JPEG rows alone would make png()
// return the JPEG type; with this check it fails to compile instead.
static_assert(rowIs(Png, "public.png") && rowIs(Jpeg, "public.jpeg") &&
              rowIs(Tiff, "public.tiff") && rowIs(Bmp, "com.microsoft.bmp") &&
              rowIs(Gif, "com.compuserve.gif") && rowIs(Heic, "public.heic") &&
              rowIs(Heif, "public.heif") && rowIs(Webp, "org.webmproject.webp"));

} // namespace

// The list is built on the first call, in table order, and each later call returns a reference to
// the same one.
const QList<FileType>& FileType::all()
{
    static const QList<FileType> types = [] {
        QList<FileType> result;
        for (std::size_t i = 0; i < kFormats.size(); ++i)
            result << FileType(int(i));
        return result;
    }();
    return types;
}

std::optional<FileType> FileType::fromIdentifier(QStringView identifier)
{
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        // The match is exact and case-sensitive, unlike the two lookups below: "public.png" is
        // found, "Public.PNG" is not.
        if (identifier == QLatin1StringView(kFormats[i].identifier))
            return FileType(int(i));
    }
    return std::nullopt;
}

std::optional<FileType> FileType::fromExtension(QStringView extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        for (const char* ext : kFormats[i].extensions) {
            // The extension is compared whole and without a dot: "JPG" finds the JPEG row through
            // its second slot, ".jpg" finds nothing.
            if (ext && extension.compare(QLatin1StringView(ext), Qt::CaseInsensitive) == 0)
                return FileType(int(i));
        }
    }
    return std::nullopt;
}

std::optional<FileType> FileType::fromQtFormat(QByteArrayView format)
{
    const QByteArray lower = format.toByteArray().toLower();
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        for (const char* name : kFormats[i].qtFormats) {
            // The null test keeps an empty format from matching an unused slot, such as PNG's
            // second one; it has to end in nullopt. Either name of a row will do, so "jpg" and
            // "jpeg" give the same type.
            if (name && lower == name)
                return FileType(int(i));
        }
    }
    return std::nullopt;
}

FileType FileType::png()
{
    // The enumerator converts to the row's index, which the static_assert above keeps in step with
    // the table.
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

QString FileType::identifier() const
{
    return QString::fromLatin1(kFormats[m_index].identifier);
}

QString FileType::preferredExtension() const
{
    return QString::fromLatin1(kFormats[m_index].extensions[0]);
}

QStringList FileType::extensions() const
{
    QStringList result;
    for (const char* ext : kFormats[m_index].extensions) {
        if (ext)
            result << QString::fromLatin1(ext);
    }
    return result;
}

QString FileType::mimeType() const
{
    return QString::fromLatin1(kFormats[m_index].mime);
}

QByteArray FileType::qtFormat() const
{
    // The name in slot 0 is what writerFormat falls back on when the row has no alphaFormat or the
    // image has no alpha channel.
    return QByteArray(kFormats[m_index].qtFormats[0]);
}

QList<QByteArray> FileType::qtFormats() const
{
    QList<QByteArray> result;
    for (const char* name : kFormats[m_index].qtFormats) {
        if (name)
            result << QByteArray(name);
    }
    return result;
}

const FileType::Traits& FileType::traits() const
{
    // The reference points into the constant table, so it stays valid after this FileType is gone.
    // HEIC and HEIF return equal traits, so code that must tell them apart has to compare
    // something else, such as the identifier.
    return kFormats[m_index].traits;
}
