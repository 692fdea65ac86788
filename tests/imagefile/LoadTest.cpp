// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

// Writes files of several formats, sizes and states into one temporary folder, loads them with
// ImageFile::load and checks the type, pixels or size that come back, or that nothing does. The
// tests use different file names, so none depends on what another left in the folder. The size
// limit is approached from both sides: a 50-megapixel picture has to open, and one slightly over
// 1024 MB has to be refused.
class LoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails QTest runs none of the tests, which all need the folder.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void typeFromContent_data()
    {
        QTest::addColumn<QByteArray>("qtFormat");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("png") << QByteArray("png") << "a.png"
                             << "public.png";
        QTest::newRow("jpeg") << QByteArray("jpeg") << "a.jpg"
                              << "public.jpeg";
        QTest::newRow("tiff") << QByteArray("tiff") << "a.tif"
                              << "public.tiff";
        QTest::newRow("bmp") << QByteArray("bmp") << "a.bmp"
                             << "com.microsoft.bmp";
        QTest::newRow("webp") << QByteArray("webp") << "a.webp"
                              << "org.webmproject.webp";
        // From here the name and the content disagree, and the content wins: JPEG bytes in b.png
        // give public.jpeg.
        QTest::newRow("jpeg named png") << QByteArray("jpeg") << "b.png"
                                        << "public.jpeg";
        QTest::newRow("png named jpg") << QByteArray("png") << "b.jpg"
                                       << "public.png";
        QTest::newRow("webp named gif") << QByteArray("webp") << "b.gif"
                                        << "org.webmproject.webp";
        // A format outside the table: the extension decides, then PNG.
        QTest::newRow("ppm named tif") << QByteArray("ppm") << "c.tif"
                                       << "public.tiff";
        // The extension counts whatever its case.
        QTest::newRow("ppm named upper-case TIF") << QByteArray("ppm") << "c.TIF"
                                                  << "public.tiff";
        QTest::newRow("ppm, unknown extension") << QByteArray("ppm") << "c.foo"
                                                << "public.png";
        QTest::newRow("ppm, no extension") << QByteArray("ppm") << "noext"
                                           << "public.png";
    }

    void typeFromContent()
    {
        QFETCH(QByteArray, qtFormat);
        QFETCH(QString, fileName);
        QFETCH(QString, identifier);
        const QString path = dir.filePath(fileName);
        const QImage source = ImageFixtures::sample(9, 7);
        // The format is passed by name, not left to the extension, which is how b.png comes to
        // hold a JPEG.
        QVERIFY(ImageFixtures::write(source, path, qtFormat.constData()));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->type.identifier(), identifier);
        // Only the size is compared, since a lossy format may change the pixels.
        QCOMPARE(loaded->image.size(), source.size());
    }

    void unreadableFilesGiveNone_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text named png") << "notes.png" << QByteArray("just some text\n");
        QTest::newRow("empty file") << "empty.jpg" << QByteArray();
        // These 8 bytes are the PNG signature alone: recognisable as a PNG, but with no header to
        // give a size.
        QTest::newRow("truncated png") << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }

    void unreadableFilesGiveNone()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        const QString path = dir.filePath(fileName);
        QVERIFY(ImageFixtures::writeAll(path, content));
        QVERIFY(!ImageFile::load(path));
    }

    void missingFileAndFolderGiveNone()
    {
        QVERIFY(!ImageFile::load(dir.filePath("nothing-here.png")));
        // The folder does exist, so a path that exists is not enough for a load.
        QVERIFY(!ImageFile::load(dir.path()));
    }

    void pixelsArriveUnchanged()
    {
        const QString path = dir.filePath("exact.png");
        const QImage source = ImageFixtures::sample(16, 12);
        QVERIFY(ImageFixtures::write(source, path, "png"));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // The load may give another pixel format than the source has; with both in ARGB32 the
        // comparison is about pixel values, and PNG being lossless they must match exactly.
        QCOMPARE(loaded->image.convertToFormat(QImage::Format_ARGB32), source);
    }

    void recordedRotationIsUndone()
    {
        // TIFF records the orientation as a tag instead of turning the pixels.
        const QString path = dir.filePath("turned.tif");
        QImageWriter writer(path, "tiff");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(ImageFixtures::sample(8, 4)));
        QImageReader raw(path);
        raw.setAutoTransform(false);
        // Proves the fixture first: the stored pixels are still 8 by 4, so the 4 by 8 below can
        // only come from the load applying the tag.
        QCOMPARE(raw.size(), QSize(8, 4));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.size(), QSize(4, 8));
    }

    void largePhotoOpens()
    {
        // 50 megapixels: beyond Qt's default decode limit.
        const QString path = dir.filePath("large.png");
        // 8660 × 5774 is 50,002,840 pixels, about 191 MB at 4 bytes each, well under the 1024 MB
        // limit.
        QImage large(8660, 5774, QImage::Format_RGB32);
        large.fill(Qt::darkCyan);
        QVERIFY(ImageFixtures::write(large, path, "png"));
        // Frees those 191 MB before the load needs as much for its own copy.
        large = QImage();
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.size(), QSize(8660, 5774));
    }

    // The fixture itself decodes: the limit alone refuses the real image.
    void transparentPngFixtureDecodes()
    {
        QImage image;
        QVERIFY(image.loadFromData(ImageFixtures::transparentPng(300, 128), "png"));
        QCOMPARE(image.size(), QSize(300, 128));
        // Coordinates count from 0, so this is the last pixel of the last row.
        QCOMPARE(image.pixelColor(299, 127).alpha(), 0);
    }

    void overLimitImageIsRefusedWithoutDecoding()
    {
        // A real PNG of 16384 × 16448 pixels, 1028 MB as 32-bit pixels: just
        // over the 1024 MB limit, and it would decode without one.
        const QString path = dir.filePath("huge.png");
        // A row of 16384 pixels takes 64 KB, so 16384 rows would be exactly 1024 MB; the 64 rows
        // more add the 4 MB that go over.
        const QByteArray huge = ImageFixtures::transparentPng(16384, 16448);
        // An empty file is refused too, so without this check the test could pass with no picture
        // made.
        QVERIFY(!huge.isEmpty());
        QVERIFY(ImageFixtures::writeAll(path, huge));
        QVERIFY(!ImageFile::load(path));

        // The largest sides a PNG can state: the pixel count, about 4.6 × 10^18, fits a signed
        // 64-bit number, but the byte count, four times that, does not.
        QVERIFY(ImageFixtures::writeAll(path, ImageFixtures::pngClaiming(0x7fffffff, 0x7fffffff)));
        QVERIFY(!ImageFile::load(path));
    }

private:
    // Deleted with its contents when the test object goes, large files included.
    QTemporaryDir dir;
};

TRIMLET_TEST(LoadTest)
#include "LoadTest.moc"
