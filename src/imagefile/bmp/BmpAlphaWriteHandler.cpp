// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpAlphaWriteHandler.h"

#include "BmpHeader.h"
#include "BmpProfile.h"

#include <QColorSpace>
#include <QImage>
#include <QIODevice>
#include <QtEndian>

namespace {

// Encodes an image as a BMP in one forward pass: headers, pixel rows, then profile bytes. write()
// first converts the image and works out the pixel and profile sizes, because headers() needs both
// for its size and offset fields. Nothing reaches the device until the total is known to fit.
constexpr quint32 kFileHeaderSize = 14;
constexpr quint32 kInfoHeaderSize = ImageFile::BmpHeader::kVersion5InfoSize;
constexpr quint32 kBitFields = ImageFile::BmpHeader::kBitFields;

// Holds the array by reference, so the array must outlive it; bytes appended to the array directly
// fall in call order between its fields.
class LittleEndianWriter
{
public:
    explicit LittleEndianWriter(QByteArray& out) : m_out(out) {}
    void u16(quint16 value) { put(value); }
    void u32(quint32 value) { put(value); }

private:
    template <typename T> void put(T value)
    {
        const T le = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    QByteArray& m_out;
};

// Returns 138 bytes: 14 of file header, 40 written field by field and 84 from versionFiveFields().
// The caller checks the total first, as the 32-bit sum would wrap. For 2 × 2 pixels and no
// profile, pixelBytes is 16 and the file size 154.
QByteArray headers(const QImage& pixels, quint32 pixelBytes, const QByteArray& icc)
{
    const quint32 pixelOffset = kFileHeaderSize + kInfoHeaderSize;
    QByteArray out;
    out.reserve(int(pixelOffset));
    LittleEndianWriter w(out);
    out.append("BM");
    w.u32(pixelOffset + pixelBytes + quint32(icc.size()));
    w.u32(0);
    w.u32(pixelOffset);

    w.u32(kInfoHeaderSize);
    w.u32(quint32(pixels.width()));
    w.u32(quint32(pixels.height())); // positive: bottom-up, what every reader takes
    w.u16(1);                        // planes
    w.u16(32);
    w.u32(kBitFields);
    w.u32(pixelBytes);
    // A negative density would turn into a huge unsigned one, so it becomes 0.
    w.u32(quint32(qMax(0, pixels.dotsPerMeterX())));
    w.u32(quint32(qMax(0, pixels.dotsPerMeterY())));
    w.u32(0); // colours used
    w.u32(0); // important colours
    // The profile follows the pixels; its offset counts from the info header.
    out.append(ImageFile::BmpProfile::versionFiveFields(
        {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, kInfoHeaderSize + pixelBytes,
        quint32(icc.size())));
    return out;
}

} // namespace

bool BmpAlphaWriteHandler::write(const QImage& image)
{
    QIODevice* out = device();
    if (image.isNull() || !out || !out->isWritable())
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return false;
    const QColorSpace colorSpace = pixels.colorSpace();
    const QByteArray icc = colorSpace.isValid() ? colorSpace.iccProfile() : QByteArray();
    // Four bytes a pixel already meet BMP's 4-byte row alignment, so rows need no padding.
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    const quint64 pixelBytes = quint64(rowBytes) * quint64(pixels.height());
    // Every size and offset in the headers is 32 bits.
    if (kFileHeaderSize + kInfoHeaderSize + pixelBytes + quint64(icc.size()) > 0xffffffffu)
        return false;

    const QByteArray head = headers(pixels, quint32(pixelBytes), icc);
    if (out->write(head) != head.size())
        return false;
    // 0xAARRGGBB words stored little-endian are the B, G, R, A bytes the
    // masks name.
    QByteArray row(rowBytes, Qt::Uninitialized);
    auto* rowWords = reinterpret_cast<quint32*>(row.data());
    // Last row first, to match the positive height in the header.
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            rowWords[x] = qToLittleEndian(quint32(line[x]));
        if (out->write(row) != rowBytes)
            return false;
    }
    return out->write(icc) == icc.size();
}
