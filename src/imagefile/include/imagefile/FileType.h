// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One of the image formats the program accepts, and what it can do here.
// FileType.cpp holds one row per format: its public identifier
// ("public.png", …), filename extensions, MIME name, Qt format names and
// the traits below. Code that treats formats differently reads a trait;
// where it must call a codec's own code it picks that by codec(). An
// extension or Qt format the table lacks has no type.
class FileType
{
public:
    // Whose own code reads or writes the format, beside Qt's reader and
    // writer: the direct decoders, the animation coders and the measured
    // decode costs are chosen by it.
    enum class Codec { Png, Jpeg, Tiff, Bmp, Gif, Heif, WebP };
    // What writes a still image.
    enum class Writer {
        Qt,   // QImageWriter under qtFormat()
        Png,  // PngWriter wherever it handles the layout, else Qt's
        Tiff, // TiffWriter, which also copies the source's later pages
    };
    enum class Pages {
        One,
        FirstOnly, // may hold several images; only the first is written again
        All,       // every page is kept (the writer copies the later ones)
    };
    // How a file's Exif and XMP are read and written; the two always go
    // the same way.
    enum class ExifXmp {
        None,
        Exiv2,       // read by exiv2, put into the encoded file by exiv2
        Encoder,     // read by exiv2, written by the format's own writer
        HandlerText, // through the image handler's texts (HeifHandler's keys)
    };
    enum class Orientation {
        None,    // the format has no orientation
        Decoder, // the decoder turns the image upright itself
        Exif,    // the Exif orientation is applied here after decoding
    };
    enum class Loss {
        Lossless,
        Lossy,
        PerFile, // the file says which coder it used (see isLossyWebP)
    };

    struct Traits
    {
        Codec codec;
        Writer writer = Writer::Qt;
        // Holds an animation: its frames, delays and loop count are read
        // and written.
        bool animation = false;
        Pages pages = Pages::One;
        ExifXmp exifAndXmp = ExifXmp::None;
        Orientation orientation = Orientation::None;
        Loss loss = Loss::Lossless;
        // Cropped without decoding again, on its block grid (JpegCrop).
        bool losslessCrop = false;
        // The quality Qt's writer is given for a lossy and for a lossless
        // source; -1 leaves its own default.
        int lossyQuality = -1;
        int losslessQuality = -1;
        // The Qt format that writes an image with alpha, where qtFormat()'s
        // writer would drop it; nullptr when that one keeps it.
        const char* alphaFormat = nullptr;
        // Qt's writer reads a view's rows as if they were a fresh image's,
        // ignoring a wider stride.
        bool writerIgnoresStride = false;
        // Qt's writer stores 8-bit indexed rows as they lie in memory,
        // padding and all.
        bool writerStoresRowPadding = false;
    };

    // Every accepted format, in the table's order.
    static const QList<FileType>& all();
    static std::optional<FileType> fromIdentifier(QStringView identifier);
    // The type for a filename extension (compared case-insensitively);
    // none for an extension the table lacks.
    static std::optional<FileType> fromExtension(QStringView extension);
    // The type a Qt image format name stands for ("jpg" and "jpeg" alike).
    static std::optional<FileType> fromQtFormat(QByteArrayView format);

    static FileType png();
    static FileType jpeg();
    static FileType tiff();
    static FileType bmp();
    static FileType gif();
    static FileType heic();
    static FileType heif();
    static FileType webp();

    QString identifier() const;
    QString preferredExtension() const;
    // All extensions, the preferred one first.
    QStringList extensions() const;
    QString mimeType() const;
    // The name Qt's reader and writer know it by.
    QByteArray qtFormat() const;
    // Every name Qt may give it, qtFormat() first.
    QList<QByteArray> qtFormats() const;
    const Traits& traits() const;

    friend bool operator==(const FileType& a, const FileType& b) { return a.m_index == b.m_index; }

private:
    explicit FileType(int index) : m_index(index) {}
    int m_index;
};
