// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImageIOHandler>

// Writes an image with alpha as a 32-bit BMP: a BITMAPV5HEADER with
// bit-field masks for blue, green, red and alpha, rows bottom-up, straight
// (not premultiplied) alpha, and the image's ICC profile embedded when it
// has one. Qt's own BMP writer knows only 24 bits and drops alpha.
class BmpAlphaWriteHandler : public QImageIOHandler
{
public:
    // The format name save() asks for when a BMP must keep its alpha.
    static constexpr const char* kWriteOnlyFormat = "bmp-alpha";

    bool canRead() const override { return false; }
    bool read(QImage*) override { return false; }
    bool write(const QImage& image) override;
};
