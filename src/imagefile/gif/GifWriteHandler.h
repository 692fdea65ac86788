// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImageIOHandler>

// Writes a single-frame GIF89a through GifEncoder, so QImageWriter lists
// GIF as writable.
class GifWriteHandler : public QImageIOHandler
{
public:
    static constexpr const char* kWriteOnlyFormat = "gif";

    bool canRead() const override { return false; }
    bool read(QImage*) override { return false; }
    bool write(const QImage& image) override;
};
