// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "TestRunner.h"

#include <gif_lib.h>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Colour where opaque, and transparent pixels as one value, the way a GIF
// can hold them.
QImage asGifSees(const QImage& image)
{
    // ARGB32 stores each pixel as one QRgb, which the cast of the scan line below depends on.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Only the label is removed and the pixel values stay as they are, so images that differ just
    // in their colour space tag compare equal.
    result.setColorSpace(QColorSpace());
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        // The limit lies at half: alpha 127 becomes clear, alpha 140 becomes opaque. Clear pixels
        // are set to 0 so that their hidden colour does not matter.
        for (int x = 0; x < result.width(); ++x)
            line[x] = qAlpha(line[x]) < 128 ? 0 : (line[x] | 0xff000000u);
    }
    return result;
}

// The average difference of a colour channel, from 0 to 255. One pixel that is off by 30 in red
// alone gives 30 / 3 = 10. Both images must have the same size and at least one pixel.
double meanChannelError(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// A few colours, a transparent frame and a half-transparent corner; at least
// 3 × 3.
QImage fewColours(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y < height - 1; ++y) {
        // The colours stay few enough for an exact palette. At 300 × 3 the reds take 250 values in
        // a single row; with the corner's colour and the clear entry that makes 252 of 256.
        for (int x = 1; x < width - 1; ++x)
            image.setPixel(x, y, qRgba((x * 37) % 250, (y * 11) % 250, 90, 255));
    }
    // Alpha 140 is above the limit, so this pixel must come back opaque and in its own colour.
    image.setPixel(width - 2, height - 2, qRgba(10, 200, 30, 140));
    return image;
}

// 16 × 16 pixels of distinct opaque colours, the first transparent when asked:
// the most an exact palette holds.
QImage fullPalette(bool transparentCorner)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        // Red and green step by 16, so the 256 pairs of x and y all give different colours.
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, 255 - x * 8));
    }
    // The clear pixel takes the place of one colour, leaving 255 and the transparent entry, which
    // is still 256 in all.
    if (transparentCorner)
        image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image;
}

QImage onePixel(QRgb colour)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, colour);
    return image;
}

// The animation fixture: two frames over a four-entry map whose entry 0 is
// transparent.
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 4;
const GifColorType kFrameColours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Column 0 is clear and the rest cycle through entries 1 to 3. The frame number shifts the cycle,
// so every opaque pixel changes: at x = 1, y = 0 it is 2 in the first frame and 3 in the second.
GifPixelType framePixel(int x, int y, int frame)
{
    return GifPixelType(x == 0 ? 0 : 1 + (x + y + frame) % 3);
}

// What a reader should show for a frame. Column 0 is clear in both frames, so drawing the second
// over the first gives the same picture as showing it alone.
QImage expectedFrame(int frame)
{
    QImage image(kFrameWidth, kFrameHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const GifPixelType index = framePixel(x, y, frame);
            const GifColorType& c = kFrameColours[index];
            image.setPixel(x, y, index == 0 ? 0 : qRgb(c.Red, c.Green, c.Blue));
        }
    }
    return image;
}

// Uses giflib directly, so the fixture does not depend on the writer being tested.
bool writeAnimation(const QString& path)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    // Delay and transparency live in control extensions, which belong to the 89a version.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, kFrameColours);
    bool ok = map && EGifPutScreenDesc(gif, kFrameWidth, kFrameHeight, 2, 0, map) != GIF_ERROR;
    // The screen descriptor has its own copy of the map by now, so this one can be freed before
    // the frames are written.
    GifFreeMapObject(map);
    for (int frame = 0; ok && frame < 2; ++frame) {
        GraphicsControlBlock control{};
        // The unit is a hundredth of a second, so 10 is the 100 ms expected when the saved
        // animation is read back.
        control.DelayTime = 10;
        control.TransparentColor = 0;
        GifByteType extension[4];
        const auto length = int(EGifGCBToExtension(&control, extension));
        // The control extension applies to the image that follows it, so it has to be written
        // first.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_ERROR &&
             EGifPutImageDesc(gif, 0, 0, kFrameWidth, kFrameHeight, false, nullptr) != GIF_ERROR;
        for (int y = 0; ok && y < kFrameHeight; ++y) {
            GifPixelType line[kFrameWidth];
            for (int x = 0; x < kFrameWidth; ++x)
                line[x] = framePixel(x, y, frame);
            ok = EGifPutLine(gif, line, kFrameWidth) != GIF_ERROR;
        }
    }
    // The close stands first in the expression so that the handle is released even when an earlier
    // step failed.
    return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

} // namespace

// Most cases save through ImageFile, read the result back and compare both sides through
// asGifSees, so that only what a GIF can hold is compared.
class GifWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Qt's own GIF support only reads, so writing has to come from an added handler, and that must
    // not cost Qt the reading.
    void gifIsWritableAndStillReadable()
    {
        QVERIFY(QImageWriter::supportedImageFormats().contains("gif"));
        QVERIFY(QImageReader::supportedImageFormats().contains("gif"));
    }

    // Covers the limits of an exact palette: a single entry, a single clear entry, and 256 entries
    // with and without a transparent one.
    void exactPaletteRoundTrips_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::newRow("1x1 opaque") << onePixel(qRgb(200, 10, 30));
        QTest::newRow("1x1 transparent") << onePixel(qRgba(0, 0, 0, 0));
        QTest::newRow("small") << fewColours(13, 7);
        QTest::newRow("wide") << fewColours(300, 3);
        QTest::newRow("256 colours") << fullPalette(false);
        QTest::newRow("255 colours and transparent") << fullPalette(true);
    }

    void exactPaletteRoundTrips()
    {
        QFETCH(QImage, source);
        const QString path = dir.filePath("exact.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
        // Transparency needs the 89a version of the format.
        QVERIFY(ImageFixtures::readAll(path).startsWith("GIF89a"));
        QCOMPARE(formatOf(path), QByteArray("gif"));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->type, FileType::gif());
        QCOMPARE(asGifSees(loaded->image), asGifSees(source));

        // A GIF's own frame, written again, comes back the same.
        QVERIFY(ImageFile::save(loaded->image, path, FileType::gif()));
        QCOMPARE(asGifSees(QImage(path)), asGifSees(loaded->image));
    }

    void indexedImageRoundTrips()
    {
        QImage source(16, 16, QImage::Format_Indexed8);
        source.setColorTable(
            {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgba(0, 0, 0, 0)});
        // The indices run along diagonals. Entry 3 is clear, so x = 3, y = 0 is a hole and
        // transparency from the colour table is tested as well.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                source.setPixel(x, y, uint((x + y) % 4));
        }
        const QString path = dir.filePath("indexed.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
        QCOMPARE(asGifSees(QImage(path)), asGifSees(source));
    }

    void otherColourSpacesAreWrittenAsSrgb()
    {
        QImage source = fewColours(9, 9);
        source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString path = dir.filePath("p3.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
        // The expected image is converted before asGifSees drops its colour space; the other way
        // round there would be nothing to convert from.
        QCOMPARE(asGifSees(QImage(path)),
                 asGifSees(source.convertedToColorSpace(QColorSpace::SRgb)));
    }

    void manyColoursAreReduced()
    {
        const QImage source = ImageFixtures::sample(120, 90);
        const QString path = dir.filePath("gradient.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
        QCOMPARE(formatOf(path), QByteArray("gif"));
        const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), source.size());
        // The transparent margin stays transparent and nothing else turns so.
        QCOMPARE(back.convertToFormat(QImage::Format_Alpha8),
                 asGifSees(source).convertToFormat(QImage::Format_Alpha8));
        // Clear pixels are 0 on both sides and add no error, so the figure speaks for the colours.
        // The reduction may cost up to 7 levels of 255 on average.
        const double error = meanChannelError(asGifSees(back), asGifSees(source));
        QVERIFY2(error < 7.0, qPrintable(QString::number(error)));
    }

    // The first frame is the image; an image given alone is a still, and
    // the frames given with their source are the animation again.
    void anAnimationIsSavedWithEveryFrame()
    {
        const QString animated = dir.filePath("animated.gif");
        QVERIFY(writeAnimation(animated));
        // Checks the fixture itself, so that a faulty one is not taken for a faulty load or save.
        QCOMPARE(QImageReader(animated).imageCount(), 2);

        const auto loaded = ImageFile::load(animated);
        QVERIFY(loaded);
        QCOMPARE(loaded->type, FileType::gif());
        QCOMPARE(asGifSees(loaded->image), expectedFrame(0));

        const QString path = dir.filePath("first-frame.gif");
        // Without the source and its frames the save knows of one picture only, and the result has
        // to be a still.
        QVERIFY(ImageFile::save(loaded->image, path, FileType::gif()));
        QImageReader still(path);
        QCOMPARE(still.imageCount(), 1);
        QCOMPARE(asGifSees(still.read()), expectedFrame(0));

        const QString again = dir.filePath("every-frame.gif");
        QVERIFY(ImageFile::saveFrames(loaded->frames, again, FileType::gif(), loaded->source));
        QImageReader reader(again);
        // The order of calls matters from here on: each read moves on by one frame, and the delay
        // is asked for between the two.
        QCOMPARE(reader.imageCount(), 2);
        QCOMPARE(asGifSees(reader.read()), expectedFrame(0));
        QCOMPARE(reader.nextImageDelay(), 100);
        QCOMPARE(asGifSees(reader.read()), expectedFrame(1));
    }

    void failsIntoAMissingFolder()
    {
        // The save has to report failure and not create the folder.
        QVERIFY(!ImageFile::save(fewColours(4, 4), dir.filePath("missing/x.gif"), FileType::gif()));
    }

    void failsWhenTheDeviceIsFull()
    {
        // This Linux device refuses every write as if the disk were full. Without Unbuffered the
        // few bytes could wait in QFile's buffer and the writer would not learn of the failure.
        QFile full("/dev/full");
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QImageWriter writer(&full, "gif");
        QVERIFY(!writer.write(fewColours(8, 8)));
    }

private:
    // Shared by all cases and removed with the test object. Rows of one case reuse a name and
    // overwrite the file of the row before.
    QTemporaryDir dir;
};

TRIMLET_TEST(GifWriterTest)
#include "GifWriterTest.moc"
