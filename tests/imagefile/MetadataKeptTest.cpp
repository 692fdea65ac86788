// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "engine/CropEngine.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "MetadataFixtures.h"
#include "TestRunner.h"
#include "TiffFixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

// A crop changes the pixels, not what the file says about them: the
// profile's bytes stay, and Exif and XMP change only in the tags that give
// the pixels' size (and the orientation, where the pixels were turned
// upright). Each row writes a file of one format with all three, cuts its
// artwork out as a save does and compares the file before and after with
// the libraries that read them. Where the written format or its codec has
// no place for one of them, the row says it is missing from the result.

using MetadataFixtures::Held;
using MetadataFixtures::Keeps;

namespace {

// The bounds of what is not white: the artwork.
QRect artOf(const QImage& image)
{
    QRect art;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 128 && std::min({qRed(p), qGreen(p), qBlue(p)}) < 200)
                art |= QRect(x, y, 1, 1);
        }
    }
    return art;
}

QSize storedSizeOf(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.size();
}

} // namespace

class MetadataKeptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cropKeepsMetadata_data()
    {
        QTest::addColumn<MetadataFixtures::Source>("source");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<Keeps>("keeps");
        const auto row = [](const char* name, MetadataFixtures::Source source,
                            bool lossless = false, Keeps keeps = {}) {
            QTest::newRow(name) << source << lossless << keeps;
        };
        row("png", {.format = "png"});
        row("png turned 6", {.format = "png", .orientation = 6});
        row("png turned 3", {.format = "png", .orientation = 3});
        row("jpeg", {.format = "jpeg"});
        row("jpeg turned 6", {.format = "jpeg", .orientation = 6});
        row("jpeg turned 8", {.format = "jpeg", .orientation = 8});
        row("jpeg lossless", {.format = "jpeg"}, true);
        // Cut in coded blocks the pixels stay as stored, and the orientation
        // with them.
        row("jpeg lossless 6", {.format = "jpeg", .orientation = 6}, true);
        row("tiff", {.format = "tiff"});
        row("tiff turned 6", {.format = "tiff", .orientation = 6});
        row("tiff pages", {.format = "tiff", .pages = 3});
        row("tiff cmyk", {.format = "tiff", .cmyk = true});
        row("webp", {.format = "webp"});
        row("webp turned 6", {.format = "webp", .orientation = 6});
        row("webp animated", {.format = "webp", .animated = true});
        // HEIF turns its pixels by its own boxes; the Exif orientation is
        // not applied, and stays where they do not turn them.
        row("heic", {.format = "heic"});
        row("heic exif 6", {.format = "heic", .orientation = 6});
        row("heic turned 6", {.format = "heic", .orientation = 6, .boxes = true});
        row("heic turned 3", {.format = "heic", .orientation = 3, .boxes = true});
        // BMP holds a profile but neither Exif nor XMP; GIF none of them.
        const Keeps profileOnly{.exif = false, .xmp = false};
        row("bmp", {.format = "bmp"}, false, profileOnly);
        row("bmp 8 bits", {.format = "bmp", .bits = 8}, false, profileOnly);
        row("bmp alpha", {.format = "bmp", .bits = 32}, false, profileOnly);
        row("gif", {.format = "gif"}, false, {.profile = false, .exif = false, .xmp = false});
        row("gif animated", {.format = "gif", .animated = true}, false,
            {.profile = false, .exif = false, .xmp = false});
    }

    void cropKeepsMetadata()
    {
        QFETCH(MetadataFixtures::Source, source);
        QFETCH(bool, lossless);
        QFETCH(Keeps, keeps);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString path = dir.filePath(tag + "." + source.format);
        const QString out = dir.filePath(tag + "-out." + source.format);
        QVERIFY(MetadataFixtures::write(path, source));
        const Held before = MetadataFixtures::read(path);

        const auto loaded = ImageFile::load(path, lossless ? ImageFile::Keep::JpegBlocks
                                                           : ImageFile::Keep::Nothing);
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().reason()));
        const QRect art = source.cmyk       ? TiffFixtures::kCmykArt
                          : source.animated ? AnimationFixtures::sampleUnion()
                                            : artOf(loaded->image);
        QVERIFY(!art.isEmpty());
        bool turned = false;
        if (lossless) {
            const auto cropped = ImageFile::JpegCrop::crop(*loaded->jpegBlocks, art);
            QVERIFY(cropped);
            QVERIFY(ImageFixtures::writeAll(out, cropped->bytes));
        } else {
            const auto frames = CropEngine::cropFrames(loaded->image, loaded->frames, art);
            QVERIFY(frames);
            ImageFile::SourceTraits traits = loaded->source;
            traits.cut = art;
            QVERIFY(ImageFile::saveFrames(*frames, out, loaded->type, traits));
            turned = source.orientation != 1 && (source.format != "heic" || source.boxes);
        }
        const Held after = MetadataFixtures::read(out);
        const MetadataFixtures::Allowed allowed{storedSizeOf(out), turned, source.format == "tiff"};

        if (keeps.profile)
            QCOMPARE(before.profiles.value(0),
                     source.cmyk ? TiffFixtures::cmykProfile() : MetadataFixtures::rgbProfile());
        const QString difference = MetadataFixtures::difference(before, after, allowed, keeps);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The profile goes into the headers alone: the pixels read back are the
    // ones cut, and a BMP without a profile is written as it always was,
    // with Qt's short header or the alpha writer's sRGB one.
    void bmpKeepsItsPixels_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("profile");
        for (const int bits : {8, 24, 32}) {
            QTest::addRow("%d bits", bits) << bits << true;
            QTest::addRow("%d bits, no profile", bits) << bits << false;
        }
    }

    void bmpKeepsItsPixels()
    {
        QFETCH(int, bits);
        QFETCH(bool, profile);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString path = dir.filePath(tag + ".bmp");
        const QString out = dir.filePath(tag + "-out.bmp");
        QVERIFY(MetadataFixtures::write(path, {.format = "bmp", .bits = bits}));
        if (!profile) {
            auto image = ImageFile::load(path);
            QVERIFY(image);
            image->image.setColorSpace(QColorSpace());
            QVERIFY(ImageFile::save(image->image, path, FileType::bmp()));
        }
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.colorSpace().isValid(), profile);
        const auto frames =
            CropEngine::cropFrames(loaded->image, loaded->frames, artOf(loaded->image));
        QVERIFY(frames);
        QVERIFY(ImageFile::saveFrames(*frames, out, loaded->type, loaded->source));

        const QByteArray written = ImageFixtures::readAll(out);
        const quint32 header = qFromLittleEndian<quint32>(written.constData() + 14);
        QCOMPARE(header, bits == 32 || profile ? 124u : 40u);
        if (bits != 32 && !profile) {
            QByteArray qts;
            QBuffer buffer(&qts);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(QImageWriter(&buffer, "bmp").write(frames->first().copy()));
            QCOMPARE(written, qts);
        }
        const auto reread = ImageFile::load(out);
        QVERIFY(reread);
        QCOMPARE(reread->image.convertToFormat(QImage::Format_ARGB32),
                 frames->first().convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(reread->image.colorSpace().iccProfile(),
                 profile ? MetadataFixtures::rgbProfile() : QByteArray());
    }

    // The profile is the last thing in the file: one that lost its end is a
    // file cut short, though every row of pixels is there.
    void bmpWithItsProfileCutIsDamaged()
    {
        const QString path = dir.filePath("profile-cut.bmp");
        QVERIFY(MetadataFixtures::write(path, {.format = "bmp"}));
        QVERIFY(ImageFixtures::writeAll(path, ImageFixtures::readAll(path).chopped(1)));
        const auto loaded = ImageFile::load(path);
        QVERIFY(!loaded);
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(MetadataKeptTest)
#include "MetadataKeptTest.moc"
