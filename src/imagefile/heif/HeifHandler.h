// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QByteArray>
#include <QByteArrayView>
#include <QImageIOHandler>
#include <QImageIOPlugin>

// QImageIOHandler over libheif: reads the primary image (with alpha, upright)
// and writes HEIC with the HEVC encoder. Exif and XMP travel as text keys
// (QImageReader::text, QImageWriter::setText) holding their bytes in base64:
// the Exif from its TIFF header on, the XMP packet as it is.
class HeifHandler : public QImageIOHandler
{
public:
    static constexpr const char* kExifKey = "ExifBase64";
    static constexpr const char* kXmpKey = "XmpBase64";
    // "1" when the pixels read were turned upright by the file's own
    // rotation or mirror (see HeifItems::turnsPrimary).
    static constexpr const char* kTurnedKey = "TurnedOnDecode";

    HeifHandler();
    ~HeifHandler() override;

    // Sets the format to "heic" or "heif" by the file's brand.
    bool canRead() const override;
    bool read(QImage* image) override;
    bool write(const QImage& image) override;
    // The file's top-level images; read() decodes the primary one.
    int imageCount() const override;

    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant& value) override;
    bool supportsOption(ImageOption option) const override;

    // What HeifPlugin offers for format on device: writing "heic" and
    // "heif", and reading content we recognise whatever its name.
    static QImageIOPlugin::Capabilities pluginCapabilities(QIODevice* device,
                                                           const QByteArray& format);
    // True when the device starts with an ISO-BMFF "ftyp" box of a HEIF
    // brand we read. Only peeks.
    static bool canRead(QIODevice* device);
    // "heic" for an HEVC brand, "heif" for another HEIF brand, empty for
    // anything else (AVIF included). header is the start of the file.
    static QByteArray formatOf(QByteArrayView header);

private:
    struct Source;
    // The parsed file, read from the device on first use; null when the
    // content is no readable HEIF file.
    const Source* source() const;

    mutable std::unique_ptr<Source> m_source;
    mutable bool m_sourceTried = false;
    int m_quality = -1;
    QByteArray m_exif; // to write, from the Description option
    QByteArray m_xmp;
};
