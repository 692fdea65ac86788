// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImageIOHandler>

// Writes a single-frame GIF89a through giflib: an exact palette when the
// image has at most 256 colours (a GIF's own frame always has), a median-cut
// one otherwise; pixels under half opaque become the transparent index.
class GifWriteHandler : public QImageIOHandler
{
public:
    bool canRead() const override { return false; }
    bool read(QImage*) override { return false; }
    bool write(const QImage& image) override;
};
