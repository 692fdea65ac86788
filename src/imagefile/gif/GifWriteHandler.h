#pragma once

#include <QImageIOHandler>

// QImageIOHandler over giflib that writes a single-frame GIF. Filled in by
// the GIF writer work.
class GifWriteHandler : public QImageIOHandler
{
public:
    bool canRead() const override { return false; }
    bool read(QImage*) override { return false; }
    bool write(const QImage& image) override;
};
