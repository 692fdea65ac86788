#pragma once

#include <QImageIOHandler>

// QImageIOHandler over libheif: reads the primary image (with alpha, upright)
// and writes HEIC. Filled in by the HEIF codec work.
class HeifHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    bool write(const QImage& image) override;

    // True when the device starts with an ISO-BMFF "ftyp" box of a HEIF brand.
    static bool canRead(QIODevice* device);
};
