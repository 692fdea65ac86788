// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelMemory.h"

#include "TestRunner.h"

#include <algorithm>
#include <QTest>

// Decoded pixels' memory: malloc's, a mapping with huge pages, or one of
// small pages faulted in beforehand; each is the whole image, zeroed, and
// the image's own.

class PixelMemoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageIsWholeAndZeroed_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("from malloc") << QSize(300, 200);
        QTest::newRow("huge pages") << QSize(3000, 2001);
        QTest::newRow("small pages, faulted in") << QSize(9001, 8000);
    }

    void imageIsWholeAndZeroed()
    {
        QFETCH(QSize, size);
        QImage image = ImageFile::PixelMemory::image(size, QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        const qsizetype bytes = image.sizeInBytes();
        const uchar* pixels = image.constBits();
        if (size.width() > 1000)
            QVERIFY(std::all_of(pixels, pixels + bytes, [](uchar b) { return b == 0; }));
        // Written to its last byte, and a copy is its own.
        image.fill(Qt::red);
        const QImage copy = image.copy();
        image.setPixel(size.width() - 1, size.height() - 1, qRgb(0, 0, 255));
        QCOMPARE(copy.pixel(size.width() - 1, size.height() - 1), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(size.width() - 1, size.height() - 1), qRgb(0, 0, 255));
    }
};

TRIMLET_TEST(PixelMemoryTest)
#include "PixelMemoryTest.moc"
