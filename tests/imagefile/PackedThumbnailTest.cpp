// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/PackedThumbnail.h"

#include "TestRunner.h"

#include <cmath>
#include <cstdlib>
#include <QColorSpace>
#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(QImage::Format)

namespace {

// A thumbnail as the queue makes them: soft shading, an edge and a few
// lines, on a photo's 3:2; where the format has alpha, a clear frame around
// a fading middle.
QImage sample(QImage::Format format, bool clearBorder)
{
    QImage image(128, 85, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = clearBorder ? (x < 8 || y < 8 ? 0 : 255 - x) : 255;
            image.setPixel(x, y, qRgba(x * 2, y * 3, 255 - x - y, alpha));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 30, 30), 2));
    painter.drawEllipse(QRectF(40, 20, 50, 40));
    painter.drawLine(10, 70, 120, 12);
    painter.end();
    return image.convertToFormat(format);
}

// The largest and the mean difference of any channel, alpha included, of
// the two images as premultiplied ARGB.
std::pair<int, double> difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            for (const int shift : {0, 8, 16, 24}) {
                const int d =
                    std::abs(int((p[col] >> shift) & 0xFF) - int((q[col] >> shift) & 0xFF));
                most = std::max(most, d);
                sum += d;
            }
        }
    }
    return {most, sum / (double(x.width()) * x.height() * 4)};
}

} // namespace

class PackedThumbnailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unpacksCloseToThePackedImage_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("mostDifference");
        QTest::addColumn<double>("meanDifference");
        // A JPEG's error: small on the whole, larger only on the thin dark
        // lines, where colour is kept at half the resolution.
        QTest::newRow("opaque") << sample(QImage::Format_RGB32, false) << 96 << 2.5;
        QTest::newRow("grey") << sample(QImage::Format_Grayscale8, false) << 48 << 2.5;
        QTest::newRow("alpha format, every pixel opaque")
            << sample(QImage::Format_ARGB32_Premultiplied, false) << 96 << 2.5;
        // A PNG's: only the rounding of unpremultiplied colour.
        QTest::newRow("alpha") << sample(QImage::Format_ARGB32_Premultiplied, true) << 1 << 0.5;
        QTest::newRow("alpha, not premultiplied")
            << sample(QImage::Format_ARGB32, true) << 1 << 0.5;
        QTest::newRow("one pixel")
            << sample(QImage::Format_RGB32, false).copy(0, 0, 1, 1) << 8 << 8.0;
    }

    void unpacksCloseToThePackedImage()
    {
        QFETCH(QImage, image);
        QFETCH(int, mostDifference);
        QFETCH(double, meanDifference);
        const PackedThumbnail packed = PackedThumbnail::pack(image);
        QVERIFY(!packed.isNull());
        QCOMPARE(packed.size(), image.size());
        const QImage unpacked = packed.unpack();
        QCOMPARE(unpacked.size(), image.size());
        QCOMPARE(unpacked.hasAlphaChannel(), image.hasAlphaChannel());
        const auto [most, mean] = difference(image, unpacked);
        QVERIFY2(most <= mostDifference && mean <= meanDifference,
                 qPrintable(QStringLiteral("largest %1, mean %2").arg(most).arg(mean)));
        // Far less than the pixels.
        QVERIFY2(packed.encodedSize() * 4 < image.sizeInBytes() || image.width() == 1,
                 qPrintable(QString::number(packed.encodedSize())));
    }

    // Transparency survives exactly where it is whole: clear stays clear.
    void keepsClearPixelsClear()
    {
        const QImage image = sample(QImage::Format_ARGB32_Premultiplied, true);
        const QImage unpacked = PackedThumbnail::pack(image).unpack();
        QCOMPARE(unpacked.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(unpacked.pixel(3, 40), image.pixel(3, 40));
        QCOMPARE(qAlpha(unpacked.pixel(3, 40)), 0);
        QCOMPARE(qAlpha(unpacked.pixel(60, 40)), qAlpha(image.pixel(60, 40)));
    }

    void keepsTheColourSpace()
    {
        QImage image = sample(QImage::Format_RGB32, false);
        image.setColorSpace(QColorSpace::DisplayP3);
        QCOMPARE(PackedThumbnail::pack(image).unpack().colorSpace(),
                 QColorSpace(QColorSpace::DisplayP3));
    }

    // Each packing has a key of its own, which its copies share.
    void keysTellPackingsApart()
    {
        const QImage image = sample(QImage::Format_RGB32, false);
        const PackedThumbnail first = PackedThumbnail::pack(image);
        const PackedThumbnail again = PackedThumbnail::pack(image);
        const PackedThumbnail copy = first;
        QVERIFY(first.key() != 0);
        QVERIFY(first.key() != again.key());
        QCOMPARE(copy.key(), first.key());
        QVERIFY(copy == first);
        QVERIFY(!(again == first));
    }

    void nullStaysNull()
    {
        const PackedThumbnail packed = PackedThumbnail::pack(QImage());
        QVERIFY(packed.isNull());
        QCOMPARE(packed.key(), std::uint64_t(0));
        QVERIFY(packed.unpack().isNull());
        QVERIFY(PackedThumbnail().unpack().isNull());
    }
};

TRIMLET_TEST(PackedThumbnailTest)
#include "PackedThumbnailTest.moc"
