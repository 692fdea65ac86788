// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

// The decode and the lossless crop read a JPEG's Exif orientation alike:
// the pixels shown and the blocks cut are turned the same way, so a crop
// to the artwork shown keeps all of it. An orientation stored as a LONG,
// not the SHORT the format names, turns neither.
class JpegOrientationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void decodeAndCropAgree_data()
    {
        QTest::addColumn<QByteArray>("exif");
        QTest::addColumn<bool>("turned");
        QTest::newRow("a SHORT of 6") << JpegFixtures::exifWithOrientation(6) << true;
        QTest::newRow("a LONG of 6, big-endian")
            << JpegFixtures::exifWithLongOrientation(6) << false;
    }

    void decodeAndCropAgree()
    {
        QFETCH(QByteArray, exif);
        QFETCH(bool, turned);
        // Wider than high, with artwork wider than the turned picture.
        const QSize stored(96, 48);
        const QByteArray bytes =
            JpegFixtures::encoded(JpegFixtures::encoding([&](JpegFixtures::Encoding& e) {
                e.size = stored;
                e.art = QRect(13, 9, 70, 30);
                e.lumaH = e.lumaV = 1;
                e.segments = {{JPEG_APP0 + 1, exif}};
            }));
        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const QSize upright = turned ? stored.transposed() : stored;

        const auto header = ImageFile::JpegCrop::headerOf(bytes);
        QVERIFY(header);
        QCOMPARE(header->orientation != 1, turned);
        const auto plain = ImageFile::load(path);
        auto keeping = ImageFile::load(path, ImageFile::Keep::JpegBlocks);
        QVERIFY(plain);
        QVERIFY(keeping);
        QCOMPARE(plain->image.size(), upright);
        QCOMPARE(keeping->image, plain->image);

        const auto profile = CropEngine::Profile::fromImage(plain->image);
        QVERIFY(profile);
        const auto art = CropEngine::keptRect(*profile, 5, 0);
        QVERIFY(art);
        for (const bool fromBlocks : {true, false}) {
            const auto cropped =
                fromBlocks ? ImageFile::JpegCrop::crop(*keeping->jpegBlocks, art->toRect())
                           : ImageFile::JpegCrop::crop(bytes, art->toRect());
            QVERIFY2(cropped, qPrintable(cropped ? QString() : cropped.error().reason()));
            QVERIFY(cropped->kept.contains(art->toRect()));
            // The cut file shows what the source showed there.
            const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
            QVERIFY(ImageFixtures::writeAll(cut, cropped->bytes));
            const auto reread = ImageFile::load(cut);
            QVERIFY(reread);
            QCOMPARE(reread->image, plain->image.copy(cropped->kept));
        }
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(JpegOrientationTest)
#include "JpegOrientationTest.moc"
