// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QSize>

// A thumbnail kept encoded, for a queue that holds one per item: its pixels
// would cost some 43 KB at 128 pixels, its JPEG a few. An image whose pixels
// are all opaque is kept as a JPEG; one that is not, as a PNG, which keeps
// its alpha exactly. Unpacking decodes it again, close to the image packed
// (exactly, for a PNG): a view keeps what it unpacked rather than decode on
// every paint. Immutable; copies share the bytes. Any thread.
class PackedThumbnail
{
public:
    // A null thumbnail, which unpacks to a null image.
    PackedThumbnail() = default;
    // Null for a null image, or when the encoding fails.
    static PackedThumbnail pack(const QImage& image);

    // RGB32 (Grayscale8 for a grey image), or ARGB32_Premultiplied for an
    // image whose format had alpha; its colour space is the packed image's.
    QImage unpack() const;

    bool isNull() const { return m_bytes.isEmpty(); }
    QSize size() const { return m_size; }
    // Whether the packed image's format had an alpha channel.
    bool hasAlphaChannel() const { return m_alphaFormat; }
    // Another for every packing, shared by copies: what a cache of unpacked
    // images is keyed by. 0 when null.
    std::uint64_t key() const { return m_key; }
    // The encoded bytes.
    qsizetype encodedSize() const { return m_bytes.size(); }

    friend bool operator==(const PackedThumbnail& a, const PackedThumbnail& b)
    {
        return a.m_key == b.m_key;
    }

private:
    QByteArray m_bytes;
    QSize m_size;
    // Held apart from the bytes: a shared value, where a profile in each
    // encoding would be copied per item.
    QColorSpace m_colorSpace;
    bool m_alphaFormat = false;
    bool m_png = false;
    std::uint64_t m_key = 0;
};
