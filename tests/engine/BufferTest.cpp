// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "TestRunner.h"

#include <algorithm>
#include <cstdlib>
#include <QColorSpace>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Copies the pixels, four bytes each in the order red, green, blue, alpha, so the result stays
// valid after the buffer is gone.
QByteArray bytesOf(const CropEngine::Buffer& buffer)
{
    const auto pixels = buffer.pixels();
    return QByteArray(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size()));
}

// The fill is a raw 0xAARRGGBB value. It is not premultiplied here, so rows with partial alpha
// leave that step to the buffer.
QImage image(int width, int height, QImage::Format format, QRgb fill)
{
    QImage result(width, height, format);
    result.fill(fill);
    return result;
}

QImage withPixel(QImage source, int x, int y, QRgb colour)
{
    source.setPixel(x, y, colour);
    return source;
}

// Only attaches the colour space. The stored values stay as they are, and their conversion to sRGB
// is left to the buffer.
QImage withColorSpace(QImage source, QColorSpace::NamedColorSpace space)
{
    source.setColorSpace(space);
    return source;
}

// Index 0 is fully transparent and index 1 an opaque blue. Only the top right pixel uses index 1,
// so a swap of rows or columns would show.
QImage indexed()
{
    QImage result(2, 2, QImage::Format_Indexed8);
    result.setColorTable({0x00000000, 0xFF0080FF});
    result.fill(0);
    result.setPixel(1, 0, 1);
    return result;
}

QImage grayscale()
{
    QImage result(2, 1, QImage::Format_Grayscale8);
    // Written through the scan line, since a byte of this format is the grey level itself.
    result.scanLine(0)[0] = 0x40;
    result.scanLine(0)[1] = 0xC0;
    return result;
}

QImage deep()
{
    QImage result(2, 1, QImage::Format_RGBA64);
    result.setPixelColor(0, 0, QColor::fromRgba64(0xFFFF, 0x8080, 0x0000, 0xFFFF));
    // White at half alpha: 0x8080 is 0x80 repeated in both bytes, so premultiplied and narrowed to
    // 8 bits each channel becomes 0x80.
    result.setPixelColor(1, 0, QColor::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0x8080));
    return result;
}

} // namespace

// Pins down what the scans may rely on: whatever format an image arrives in, the buffer's pixels
// are 8-bit premultiplied RGBA in sRGB, with no gaps between rows. The image handed in is kept
// next to them unconverted.
class BufferTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytes_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("1x1 transparent")
            << image(1, 1, QImage::Format_ARGB32, 0) << QByteArray(4, '\0');
        // The fill has colour but an alpha of 0. Premultiplying wipes the colour out, so all 3 x 2
        // x 4 = 24 bytes are zero.
        QTest::newRow("3x2 transparent")
            << image(3, 2, QImage::Format_ARGB32, 0x00FF8040) << QByteArray(24, '\0');
        QTest::newRow("opaque white")
            << image(1, 1, QImage::Format_ARGB32, 0xFFFFFFFF) << QByteArray(4, '\xFF');
        // 255 x 128 / 255 = 128, so the colour bytes equal the alpha byte, 0x80.
        QTest::newRow("white at alpha 128")
            << image(1, 1, QImage::Format_ARGB32, 0x80FFFFFF) << QByteArray(4, '\x80');
        // Tells the byte order apart: the value 0xFFFF0000 has its alpha in front, the buffer has
        // it last. The length is passed because the literal contains zero bytes, at which the text
        // would otherwise end.
        QTest::newRow("red top-left")
            << withPixel(image(3, 2, QImage::Format_ARGB32, 0), 0, 0, 0xFFFF0000)
            << QByteArray("\xFF\0\0\xFF", 4) + QByteArray(20, '\0');
        QTest::newRow("opaque without alpha channel")
            << image(1, 1, QImage::Format_RGB32, 0xFF102030) << QByteArray("\x10\x20\x30\xFF", 4);
        QTest::newRow("grayscale")
            << grayscale() << QByteArray("\x40\x40\x40\xFF\xC0\xC0\xC0\xFF", 8);
        QTest::newRow("indexed") << indexed()
                                 << QByteArray("\0\0\0\0\0\x80\xFF\xFF", 8) + QByteArray(8, '\0');
        QTest::newRow("16-bit") << deep() << QByteArray("\xFF\x80\0\xFF\x80\x80\x80\x80", 8);
        // Already in the target space, so the bytes must come out exactly, without rounding from a
        // needless conversion.
        QTest::newRow("marked sRGB")
            << withColorSpace(image(1, 1, QImage::Format_ARGB32, 0xFFC86432), QColorSpace::SRgb)
            << QByteArray("\xC8\x64\x32\xFF", 4);
        // Same white point and transfer curve, so grey stays grey in sRGB.
        QTest::newRow("grey in P3")
            << withColorSpace(image(1, 1, QImage::Format_ARGB32, 0xFF808080),
                              QColorSpace::DisplayP3)
            << QByteArray("\x80\x80\x80\xFF", 4);
        QTest::newRow("grayscale in P3") << withColorSpace(grayscale(), QColorSpace::DisplayP3)
                                         << QByteArray("\x40\x40\x40\xFF\xC0\xC0\xC0\xFF", 8);
    }

    void bytes()
    {
        QFETCH(QImage, source);
        QFETCH(QByteArray, expected);
        const auto buffer = CropEngine::Buffer::fromImage(source);
        QVERIFY(buffer);
        QCOMPARE(buffer->width(), source.width());
        QCOMPARE(buffer->height(), source.height());
        // Compared as hex text, so that a failure prints readable bytes.
        QCOMPARE(bytesOf(*buffer).toHex(' '), expected.toHex(' '));
    }

    // A P3 orange, C8 64 32, is outside sRGB's gamut in the other direction:
    // through the P3-to-sRGB matrix it comes out near D7 5D 1F, redder and less
    // green and blue.
    void convertsWideGamutToSrgb_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::newRow("32-bit") << withColorSpace(image(1, 1, QImage::Format_ARGB32, 0xFFC86432),
                                                  QColorSpace::DisplayP3);
        QTest::newRow("16-bit") << withColorSpace(image(1, 1, QImage::Format_RGBA64, 0xFFC86432),
                                                  QColorSpace::DisplayP3);
        // For an indexed image the colours to convert are in the table, while the pixels hold
        // nothing but indices.
        QImage palette(1, 1, QImage::Format_Indexed8);
        palette.setColorTable({0xFFC86432});
        palette.fill(0);
        QTest::newRow("indexed") << withColorSpace(palette, QColorSpace::DisplayP3);
    }

    void convertsWideGamutToSrgb()
    {
        QFETCH(QImage, source);
        const auto buffer = CropEngine::Buffer::fromImage(source);
        QVERIFY(buffer);
        const auto pixels = buffer->pixels();
        const int expected[] = {0xD7, 0x5D, 0x1F, 0xFF};
        // The margin of 4 absorbs rounding but not a missing conversion: unconverted, red would be
        // off by 15, green by 7 and blue by 19.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(pixels[i] - expected[i]) <= 4,
                     qPrintable(bytesOf(*buffer).toHex(' ')));
    }

    // Rows of a decoder's own memory may be padded; the buffer's never are.
    void packsPaddedRows()
    {
        // Two rows of 12 bytes: two pixels take 8, and the remaining 4 are padding filled with
        // 0xAA, which would stand out in the result. QImage wants such memory aligned to 4 bytes.
        alignas(4) uchar memory[2 * 12] = {1, 2,  3,  4,  5,  6,  7,  8,  0xAA, 0xAA, 0xAA, 0xAA,
                                           9, 10, 11, 12, 13, 14, 15, 16, 0xAA, 0xAA, 0xAA, 0xAA};
        // Premultiplied already: every colour byte is at most its alpha byte.
        for (int i = 0; i < 24; i += 4)
            memory[i + 3] = 0xFF;
        // The image uses the array without copying it, so the array must outlive it. The 12 is the
        // distance between row starts, where packed rows would have 8.
        const QImage source(memory, 2, 2, 12, QImage::Format_RGBA8888_Premultiplied);
        const auto buffer = CropEngine::Buffer::fromImage(source);
        QVERIFY(buffer);
        QCOMPARE(bytesOf(*buffer).toHex(' '),
                 QByteArray("\x01\x02\x03\xFF\x05\x06\x07\xFF\x09\x0A\x0B\xFF\x0D\x0E\x0F\xFF", 16)
                     .toHex(' '));
    }

    void keepsTheImageItself()
    {
        const QImage source = withColorSpace(deep(), QColorSpace::DisplayP3);
        const auto buffer = CropEngine::Buffer::fromImage(source);
        QVERIFY(buffer);
        // Equal cache keys mean that both images share the same data, so it was neither converted
        // nor deeply copied.
        QCOMPARE(buffer->image().cacheKey(), source.cacheKey());
        QCOMPARE(buffer->image().format(), QImage::Format_RGBA64);
        QCOMPARE(buffer->image().colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    // What a TIFF with associated alpha and a colour profile decodes to when
    // the file holds colour above alpha. Qt's transform of such pixels reads
    // past its tables; they convert as the nearest valid pixels instead.
    void colourAboveAlphaConvertsClamped_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("32-bit") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("16-bit") << QImage::Format_RGBA64_Premultiplied;
    }

    void colourAboveAlphaConvertsClamped()
    {
        QFETCH(QImage::Format, format);
        QImage invalid(64, 64, format);
        QImage clamped(64, 64, format);
        // The fixed seed gives the same 4096 pixels on every run, so a failure can be repeated.
        QRandomGenerator random(3);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Alpha and colour are drawn independently, which puts many channels above their
                // alpha. A colour of 200 at alpha 100 stays 200 in one image and becomes 100 in
                // the other.
                const int alpha = int(random.bounded(256));
                int colour[3];
                for (int& c : colour)
                    c = int(random.bounded(256));
                // Set through the raw words, as setPixel would premultiply.
                if (format == QImage::Format_ARGB32_Premultiplied) {
                    reinterpret_cast<QRgb*>(invalid.scanLine(y))[x] =
                        qRgba(colour[0], colour[1], colour[2], alpha);
                    reinterpret_cast<QRgb*>(clamped.scanLine(y))[x] =
                        qRgba(std::min(colour[0], alpha), std::min(colour[1], alpha),
                              std::min(colour[2], alpha), alpha);
                } else {
                    // 257 is 0x101, so a byte is repeated in both halves and 255 becomes 65535.
                    // The order of the values is unchanged, so clamping before widening gives the
                    // same as clamping after it.
                    const auto wide = [](int byte) { return quint16(byte * 257); };
                    reinterpret_cast<QRgba64*>(invalid.scanLine(y))[x] =
                        qRgba64(wide(colour[0]), wide(colour[1]), wide(colour[2]), wide(alpha));
                    reinterpret_cast<QRgba64*>(clamped.scanLine(y))[x] =
                        qRgba64(wide(std::min(colour[0], alpha)), wide(std::min(colour[1], alpha)),
                                wide(std::min(colour[2], alpha)), wide(alpha));
                }
            }
        }
        const auto fromInvalid =
            CropEngine::Buffer::fromImage(withColorSpace(invalid, QColorSpace::DisplayP3));
        const auto fromClamped =
            CropEngine::Buffer::fromImage(withColorSpace(clamped, QColorSpace::DisplayP3));
        QVERIFY(fromInvalid && fromClamped);
        QVERIFY(bytesOf(*fromInvalid) == bytesOf(*fromClamped));
        // A profile can also be made straight from an image, and that route has to clamp the same
        // way as the one through a buffer.
        const auto profile =
            CropEngine::Profile::fromImage(withColorSpace(invalid, QColorSpace::DisplayP3));
        QVERIFY(profile);
        QVERIFY(*profile == CropEngine::Profile::fromBuffer(*fromClamped));
    }

    void noPixelsGiveNone_data()
    {
        QTest::addColumn<QImage>("source");
        // Qt makes a null image when either side is zero, so these rows reach the same case in
        // three ways.
        QTest::newRow("null") << QImage();
        QTest::newRow("zero width") << QImage(0, 5, QImage::Format_ARGB32);
        QTest::newRow("zero height") << QImage(5, 0, QImage::Format_ARGB32);
    }

    void noPixelsGiveNone()
    {
        QFETCH(QImage, source);
        QVERIFY(!CropEngine::Buffer::fromImage(source));
        // Both entry points report the lack of pixels by an empty result, which callers have to
        // check before use.
        QVERIFY(!CropEngine::Profile::fromImage(source));
    }
};

TRIMLET_TEST(BufferTest)
#include "BufferTest.moc"
