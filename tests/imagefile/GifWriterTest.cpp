#include "ImageFile.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "TestRunner.h"

#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Colour where opaque, and transparent pixels as one value, the way a GIF
// can hold them.
QImage asGifSees(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qAlpha(line[x]) < 128 ? 0 : (line[x] | 0xff000000u);
    }
    return result;
}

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

// A few colours, a transparent frame and a half-transparent corner.
QImage fewColours(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x)
            image.setPixel(x, y, qRgba((x * 37) % 250, (y * 11) % 250, 90, 255));
    }
    image.setPixel(width - 2, height - 2, qRgba(10, 200, 30, 140));
    return image;
}

} // namespace

class GifWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void gifIsWritable() { QVERIFY(QImageWriter::supportedImageFormats().contains("gif")); }

    void exactPaletteRoundTrips_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("small") << QSize(13, 7);
        QTest::newRow("wide") << QSize(300, 3);
    }

    void exactPaletteRoundTrips()
    {
        QFETCH(QSize, size);
        const QImage source = fewColours(size.width(), size.height());
        const QString path = dir.filePath("exact.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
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
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                source.setPixel(x, y, uint((x + y) % 4));
        }
        const QString path = dir.filePath("indexed.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
        QCOMPARE(asGifSees(QImage(path)), asGifSees(source));
    }

    void manyColoursAreReduced()
    {
        const QImage source = ImageFixtures::sample(120, 90);
        const QString path = dir.filePath("gradient.gif");
        QVERIFY(ImageFile::save(source, path, FileType::gif()));
        const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), source.size());
        QCOMPARE(qAlpha(back.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(back.pixel(60, 45)), 255);
        const double error = meanChannelError(asGifSees(back), asGifSees(source));
        QVERIFY2(error < 8.0, qPrintable(QString::number(error)));
    }

    void failsIntoAMissingFolder()
    {
        QVERIFY(!ImageFile::save(fewColours(4, 4), dir.filePath("missing/x.gif"), FileType::gif()));
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(GifWriterTest)
#include "GifWriterTest.moc"
