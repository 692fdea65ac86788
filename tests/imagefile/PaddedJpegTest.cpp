// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "MetadataFixtures.h"
#include "TestRunner.h"

#include <QColorSpace>
#include <QTemporaryDir>
#include <QTest>

// A padded JPEG is coded from rows put together from the fill and the cut,
// the canvas never made. It must be the very file the canvas would have
// given, so the two ways can never be told apart: every row compares the
// bytes with those of the canvas made and encoded.

namespace {

// Every pixel different, of an odd size, so the cut's rows lie a stride
// apart that is the source's.
QImage source(QImage::Format format)
{
    QImage image(53, 37, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 6, (x * y) & 255));
    }
    return image.convertToFormat(format);
}

ImageFile::SourceTraits lossyTraits()
{
    ImageFile::SourceTraits traits;
    traits.lossy = true;
    return traits;
}

// What a padded save wrote before there were rows: the canvas, encoded.
QByteArray canvasBytes(const QImage& image, const QRect& cut, const CropEngine::Canvas& canvas,
                       const ImageFile::SourceTraits& traits)
{
    const auto placed = CropEngine::cropFrames(image, {}, cut, canvas);
    if (!placed)
        return {};
    const auto encoded = ImageFile::encode(placed->first(), FileType::jpeg(), traits);
    return encoded ? *encoded : QByteArray();
}

} // namespace

class PaddedJpegTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsMakeTheCanvasFile_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<QRect>("cut");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("described");
        QTest::addColumn<int>("dotsPerMeter");
        const auto row = [](const char* name, QImage::Format format, QRgb fill, QRect cut,
                            QSize size, QPoint at, bool described = true, int dpm = 2835) {
            QTest::newRow(name) << format << fill << cut << size << at << described << dpm;
        };
        const QImage::Format rgb = QImage::Format_RGB32;
        const QImage::Format grey = QImage::Format_Grayscale8;
        row("colour, white", rgb, 0xFFFFFFFF, {5, 3, 40, 30}, {60, 60}, {10, 15});
        row("colour, coloured fill", rgb, 0xFF336699, {5, 3, 40, 30}, {61, 47}, {10, 8});
        row("no profile nor text", rgb, 0xFFFFFFFF, {5, 3, 40, 30}, {60, 60}, {10, 15}, false);
        row("dots per centimetre", rgb, 0xFFFFFFFF, {5, 3, 40, 30}, {60, 60}, {10, 15}, true,
            10000);
        // The fill only after the cut, and the cut reaching the source's
        // last pixel.
        row("top left", rgb, 0xFFFFFFFF, {13, 7, 40, 30}, {41, 70}, {0, 0});
        row("bottom right", rgb, 0xFF000000, {0, 0, 20, 20}, {33, 50}, {13, 30});
        // Taller than many bands, none of them whole.
        row("tall", rgb, 0xFFFFFFFF, {1, 1, 50, 35}, {52, 203}, {1, 84});
        row("grey, grey fill", grey, 0xFF808080, {5, 3, 40, 30}, {60, 60}, {10, 15});
        row("grey, white", grey, 0xFFFFFFFF, {5, 3, 40, 30}, {60, 41}, {10, 5});
        // A grey cut cannot hold a colour: the file is in colour.
        row("grey, coloured fill", grey, 0xFFFF0000, {5, 3, 40, 30}, {60, 60}, {10, 15});
    }

    void rowsMakeTheCanvasFile()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QRgb, fill);
        QFETCH(QRect, cut);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        QFETCH(bool, described);
        QFETCH(int, dotsPerMeter);
        QImage image = source(format);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter + 40);
        if (described) {
            if (format != QImage::Format_Grayscale8)
                image.setColorSpace(QColorSpace::DisplayP3);
            image.setText("Title", "Cut");
            image.setText("Author", "Caf\u00e9");
        }
        const auto view = CropEngine::crop(image, QRectF(cut));
        QVERIFY(view);
        const ImageFile::SourceTraits traits = lossyTraits();
        QVERIFY(ImageFile::encodesPaddedRows(*view, FileType::jpeg(), traits));

        const auto rows = ImageFile::encodePadded(*view, size, at, fill, FileType::jpeg(), traits);
        QVERIFY2(rows, rows ? "" : qPrintable(rows.error().reason()));
        const QByteArray expected = canvasBytes(image, cut, {size, at, fill}, traits);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(rows->size(), expected.size());
        QVERIFY(*rows == expected);
    }

    // The Exif, the XMP and the profile are kept as on every other save:
    // only the dimensions change, and the orientation where the pixels
    // were turned upright.
    void metadataIsKept_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("upright") << 1;
        QTest::newRow("turned 6") << 6;
    }

    void metadataIsKept()
    {
        QFETCH(int, orientation);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("source.jpeg");
        const QString out = dir.filePath("padded.jpeg");
        QVERIFY(MetadataFixtures::write(path, {.format = "jpeg", .orientation = orientation}));
        const MetadataFixtures::Held before = MetadataFixtures::read(path);
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        const QRect cut = loaded->image.rect().adjusted(3, 5, -7, -2);
        const CropEngine::Canvas canvas{loaded->image.size() + QSize(21, 40), {9, 17}, 0xFFFFFFFF};
        const auto view = CropEngine::crop(loaded->image, QRectF(cut));
        QVERIFY(view);
        const auto rows = ImageFile::encodePadded(*view, canvas.size, canvas.at, canvas.fill,
                                                  loaded->type, loaded->source);
        QVERIFY(rows);
        QVERIFY(*rows == canvasBytes(loaded->image, cut, canvas, loaded->source));
        QFile file(out);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(*rows), rows->size());
        file.close();

        const MetadataFixtures::Allowed allowed{canvas.size, orientation != 1};
        const QString difference =
            MetadataFixtures::difference(before, MetadataFixtures::read(out), allowed, {});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(MetadataFixtures::read(out).profiles.value(0), MetadataFixtures::rgbProfile());
    }

    // Only what the rows can be: a still JPEG of a layout JPEG decodes to,
    // a cut inside its canvas.
    void refusesWhatRowsCannotWrite()
    {
        const QImage image = source(QImage::Format_RGB32);
        const auto view = CropEngine::crop(image, QRectF(5, 3, 40, 30));
        QVERIFY(view);
        const ImageFile::SourceTraits traits = lossyTraits();
        QVERIFY(!ImageFile::encodesPaddedRows(*view, FileType::png(), traits));
        QVERIFY(
            !ImageFile::encodePadded(*view, {60, 60}, {1, 1}, 0xFFFFFFFF, FileType::png(), traits));
        const QImage alpha = view->convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!ImageFile::encodesPaddedRows(alpha, FileType::jpeg(), traits));
        ImageFile::SourceTraits animated = traits;
        animated.animation.frameCount = 2;
        QVERIFY(!ImageFile::encodesPaddedRows(*view, FileType::jpeg(), animated));
        const auto outside =
            ImageFile::encodePadded(*view, {60, 60}, {30, 1}, 0xFFFFFFFF, FileType::jpeg(), traits);
        QVERIFY(!outside);
        QCOMPARE(outside.error().kind(), Failure::Kind::EncodeFailed);
    }
};

TRIMLET_TEST(PaddedJpegTest)
#include "PaddedJpegTest.moc"
