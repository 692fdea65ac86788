// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "engine/CropEngine.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "MetadataFixtures.h"
#include "TestRunner.h"
#include "TiffFixtures.h"

#include <QImageReader>
#include <QTemporaryDir>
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

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(MetadataKeptTest)
#include "MetadataKeptTest.moc"
