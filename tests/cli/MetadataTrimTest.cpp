// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "MetadataFixtures.h"
#include "TestRunner.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// `trimlet --trim` keeps what a file says about its pixels as a save from
// the window does (both go through the same writers): the profile's bytes,
// and Exif and XMP but for the pixels' size and, where the pixels were
// turned upright, their orientation.

using MetadataFixtures::Keeps;
using MetadataFixtures::Source;

// Writes a small image with metadata, trims it through the command line and compares the metadata
// read before and after. Each row pairs the image to write with the changes that are expected. The
// result goes to a folder of its own, so the source is not overwritten and the output can be found
// by listing that folder.
class MetadataTrimTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trimKeepsMetadata_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<Keeps>("keeps");
        // A default Keeps is used where nothing is expected to be lost; this one and profileOnly
        // switch off what a format's rows do not expect to find again.
        const Keeps none{.profile = false, .exif = false, .xmp = false};
        QTest::newRow("png turned 6")
            << Source{.format = "png", .orientation = 6} << false << true << Keeps{};
        QTest::newRow("jpeg turned 8")
            << Source{.format = "jpeg", .orientation = 8} << false << true << Keeps{};
        // Orientation 6 is expected to stay as it was here, since turned is false, while the png
        // row with the same orientation expects upright pixels.
        QTest::newRow("jpeg lossless 6")
            << Source{.format = "jpeg", .orientation = 6} << true << false << Keeps{};
        QTest::newRow("tiff pages")
            << Source{.format = "tiff", .pages = 2} << false << false << Keeps{};
        QTest::newRow("tiff cmyk")
            << Source{.format = "tiff", .cmyk = true} << false << false << Keeps{};
        QTest::newRow("webp animated")
            << Source{.format = "webp", .animated = true} << false << false << Keeps{};
        QTest::newRow("heic exif 6")
            << Source{.format = "heic", .orientation = 6} << false << false << Keeps{};
        // Differs from the row before only in boxes, and that alone changes the expectation from
        // not turned to turned.
        QTest::newRow("heic turned 6") << Source{.format = "heic", .orientation = 6, .boxes = true}
                                       << false << true << Keeps{};
        const Keeps profileOnly{.exif = false, .xmp = false};
        QTest::newRow("bmp") << Source{.format = "bmp"} << false << false << profileOnly;
        QTest::newRow("bmp alpha")
            << Source{.format = "bmp", .bits = 32} << false << false << profileOnly;
        QTest::newRow("gif animated")
            << Source{.format = "gif", .animated = true} << false << false << none;
    }

    void trimKeepsMetadata()
    {
        QFETCH(Source, source);
        QFETCH(bool, lossless);
        QFETCH(bool, turned);
        QFETCH(Keeps, keeps);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("out"));
        const QString name = "source." + source.format;
        QVERIFY(MetadataFixtures::write(dir.filePath(name), source));
        const MetadataFixtures::Held before = MetadataFixtures::read(dir.filePath(name));

        QStringList arguments{"--trim", "--output", "out", name};
        // Index 1 is right after --trim, which leaves --output next to its value "out".
        if (lossless)
            arguments.insert(1, "--lossless");
        const CliFixtures::Run run = CliFixtures::trimlet(arguments, dir.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList written = QDir(dir.filePath("out")).entryList(QDir::Files);
        // Ends the test on an empty folder, so that first() below has an entry to return.
        QCOMPARE(written.size(), 1);
        const QString out = dir.filePath("out/" + written.first());

        QImageReader reader(out);
        reader.setAutoTransform(false);
        // The size comes from the output as stored, with no orientation applied, so the rows need
        // not spell out a cropped size.
        const MetadataFixtures::Allowed allowed{reader.size(), turned, source.format == "tiff"};
        const QString difference =
            MetadataFixtures::difference(before, MetadataFixtures::read(out), allowed, keeps);
        // An empty text means the metadata matched; otherwise the text itself becomes the failure
        // message.
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

TRIMLET_TEST(MetadataTrimTest)
#include "MetadataTrimTest.moc"
