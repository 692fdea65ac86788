// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ImageOpening.h"

#include "JpegFixtures.h"
#include "TestRunner.h"

#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

// Opens the same JPEG twice through openImage, once decoded whole and once with its blocks kept,
// and takes the whole decode as the reference for size, profile and border colour. One test
// crosses stored encodings with backgrounds; the other uses a picture whose corners decide the
// automatic colour. The metatype declaration lets a background travel through the data columns.
Q_DECLARE_METATYPE(CropEngine::Background)

namespace {

using JpegFixtures::Encoding;
using JpegFixtures::encoding;

} // namespace

// Opened for a lossless crop, a JPEG keeps its blocks instead of its pixels:
// its profile, read a strip at a time from the picture as stored and turned
// upright after, is the one the whole upright image gives.
class ImageOpeningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptBlocksGiveTheWholeImagesProfile_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<CropEngine::Background>("background");
        const struct
        {
            const char* name;
            CropEngine::Background background;
        } backgrounds[] = {{"white", CropEngine::Background::white()},
                           {"auto", CropEngine::Background::automatic()},
                           {"colour", CropEngine::Background::colour(qRgb(120, 90, 60))}};
        // Three backgrounds times eight encodings (five orientations, grey, icc and cmyk) make 24
        // rows.
        for (const auto& b : backgrounds) {
            // In EXIF numbering 1 and 3 keep width and height while 5, 6 and 8 swap them, so
            // stored strips are checked both as rows and as columns of the upright picture.
            for (const int orientation : {1, 3, 5, 6, 8})
                QTest::addRow("orientation %d, %s", orientation, b.name)
                    << encoding([orientation](Encoding& e) {
                           e.size = QSize(90, 140);
                           e.orientation = orientation;
                       })
                    << b.background;
            QTest::addRow("grey, %s", b.name) << encoding([](Encoding& e) {
                e.size = QSize(90, 140);
                e.colour = Encoding::Colour::Grey;
            }) << b.background;
            QTest::addRow("icc, orientation 6, %s", b.name) << encoding([](Encoding& e) {
                e.size = QSize(90, 140);
                e.icc = true;
                e.orientation = 6;
            }) << b.background;
            // Left to Qt's reader, and so decoded whole.
            QTest::addRow("cmyk, %s", b.name) << encoding([](Encoding& e) {
                e.size = QSize(90, 140);
                e.colour = Encoding::Colour::Cmyk;
            }) << b.background;
        }
    }

    void keptBlocksGiveTheWholeImagesProfile()
    {
        QFETCH(Encoding, encoding);
        QFETCH(CropEngine::Background, background);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        QVERIFY(JpegFixtures::write(path, encoding));
        const auto whole = openImage(path, {background, false});
        const auto blocks = openImage(path, {background, true});
        QVERIFY(whole);
        QVERIFY(blocks);
        QVERIFY(!whole->image.isNull());
        // A null image shows that no pixels were kept. CMYK must come with its pixels, yet the
        // next check wants jpegBlocks set for it too.
        QCOMPARE(blocks->image.isNull(), encoding.colour != Encoding::Colour::Cmyk);
        QVERIFY(blocks->jpegBlocks);
        // With a null image the size has to come from elsewhere, and it must be the upright one.
        QCOMPARE(blocks->size(), whole->image.size());
        QCOMPARE(whole->size(), whole->image.size());
        QVERIFY(blocks->profile == whole->profile);
        QCOMPARE(blocks->profile.borderColour(25.0), whole->profile.borderColour(25.0));
    }

    // Auto takes the colour of the corners, which the strips reach only at
    // their ends; turned, they are the same four pixels.
    void keptBlocksTakeTheCornersColour_data()
    {
        QTest::addColumn<int>("transformation");
        QTest::newRow("upright") << int(QImageIOHandler::TransformationNone);
        QTest::newRow("turned") << int(QImageIOHandler::TransformationRotate90);
    }

    void keptBlocksTakeTheCornersColour()
    {
        QFETCH(int, transformation);
        QImage picture(130, 90, QImage::Format_RGB32);
        picture.fill(qRgb(30, 60, 200));
        // The patch covers x 35 to 99 and y 20 to 59, so the four corners keep the colour of the
        // fill.
        for (int y = 20; y < 60; ++y) {
            for (int x = 35; x < 100; ++x)
                picture.setPixel(x, y, qRgb(x * 2, y * 3, 90));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        // The turn is stored as metadata beside unturned pixels, so Rotate90 makes the 130 × 90
        // picture open as 90 × 130.
        writer.setTransformation(QImageIOHandler::Transformations(transformation));
        QVERIFY(writer.write(picture));
        const auto automatic = CropEngine::Background::automatic();
        const auto whole = openImage(path, {automatic, false});
        const auto blocks = openImage(path, {automatic, true});
        QVERIFY(whole);
        QVERIFY(blocks);
        QVERIFY(blocks->image.isNull());
        QCOMPARE(whole->image.size(),
                 transformation == 0 ? picture.size() : picture.size().transposed());
        QVERIFY(blocks->profile == whole->profile);
        // JPEG is lossy, so this is a threshold and not the exact 200. It lies between the fill's
        // blue of 200 and the patch's 90, and so tells which of them was taken.
        QVERIFY(qBlue(blocks->profile.borderColour(25.0)) > 150);
        QCOMPARE(CropEngine::keptRect(blocks->profile, 25.0, 0),
                 CropEngine::keptRect(whole->profile, 25.0, 0));
    }
};

TRIMLET_TEST(ImageOpeningTest)
#include "ImageOpeningTest.moc"
