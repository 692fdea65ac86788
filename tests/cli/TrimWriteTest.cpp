// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "TestRunner.h"
#include "TiffFixtures.h"

#include <optional>
#include <QColor>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;
using ImageFixtures::readAll;
using ImageFixtures::writeAll;

namespace {

// The line expected for a source framed with kSize and kArt, and no other: 96x80 pixels before,
// 48x32 after, with the cut starting 16 pixels from the left and 32 from the top.
QString trimmedLine(const QString& path)
{
    return path + QStringLiteral(": 96x80 -> 48x32+16+32\n");
}

// The artwork's colour, not the margin's, at the trimmed image's corners.
bool cornersAreArtwork(const QString& path)
{
    QImageReader reader(path);
    // Without this the reader would go by the extension first, and one row of rewritesInPlace()
    // keeps JPEG data in a file named .png.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // Two opposite corners are enough. A strip of margin left at the top or the left would cover
    // the first one, a strip at the bottom or the right the second.
    for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)}) {
        const QColor colour = image.pixelColor(corner);
        // The limits leave room for the colour shifts of lossy formats, yet both margins fail
        // them: a transparent one by its alpha of 0, a white one by its green of 255.
        if (colour.alpha() < 250 || colour.red() < 110 || colour.green() > 60)
            return false;
    }
    return true;
}

} // namespace

// The tests run the program inside a new temporary folder and pass names relative to it, so the
// expected output holds the bare names. Afterwards they compare the messages, the exit code and
// the full listing of the folder, which also brings stray files to light.
class TrimWriteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The old folder is removed when its QTemporaryDir is replaced, so no test sees files of
        // the one before.
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    void writesNextToSource_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QColor>("margin");
        QTest::addColumn<QString>("written");
        QTest::newRow("png") << "photo.png" << QByteArray("png") << QColor(Qt::transparent)
                             << "photo-cropped.png";
        // JPEG has no alpha channel, so its margin has to be white to be recognised as a margin.
        QTest::newRow("jpeg") << "photo.jpg" << QByteArray("jpeg") << QColor(Qt::white)
                              << "photo-cropped.jpg";
        QTest::newRow("gif") << "photo.gif" << QByteArray("gif") << QColor(Qt::white)
                             << "photo-cropped.gif";
        // The suffix goes in front of the extension, and the extension is copied as spelled
        // instead of being derived from the format.
        QTest::newRow("extension case kept")
            << "photo.PNG" << QByteArray("png") << QColor(Qt::transparent) << "photo-cropped.PNG";
    }

    void writesNextToSource()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QColor, margin);
        QFETCH(QString, written);
        // The result of fromQtFormat() is dereferenced at once, so a new row must name a format it
        // knows.
        QVERIFY(writeFramed(path(name), *FileType::fromQtFormat(format), kSize, kArt, margin));
        // Kept to show at the end that the source was read but not touched.
        const QByteArray source = readAll(path(name));

        const Run run = trimlet({"--trim", name}, dir->path());
        // The error text is compared before the exit code: the first failed comparison ends the
        // test, and the text says more about the cause.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, trimmedLine(name));
        // The new file comes first in the list because '-' sorts before '.'.
        QCOMPARE(listing(dir->path()), (QStringList{written, name}));
        QCOMPARE(sizeOf(path(written)), kArt.size());
        QCOMPARE(formatOf(path(written)), format);
        QVERIFY(cornersAreArtwork(path(written)));
        QCOMPARE(readAll(path(name)), source);
    }

    void writesIntoOutputFolder()
    {
        QVERIFY(QDir(dir->path()).mkpath("shots"));
        QVERIFY(QDir(dir->path()).mkpath("out"));
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), kSize, kArt));
        QVERIFY(writeFramed(path("b.jpg"), FileType::jpeg(), kSize, kArt, Qt::white));

        // A folder and a single file are mixed on purpose. The folder stands for the images in it,
        // and both results land directly in out, with no shots folder below it.
        const Run run = trimlet({"--trim", "--output", "out", "shots", "b.jpg"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // The lines follow the order of the arguments, and an image found in a folder is named
        // with that folder in front.
        QCOMPARE(run.out, trimmedLine("shots/a.png") + trimmedLine("b.jpg"));
        QCOMPARE(listing(dir->path()), (QStringList{"b.jpg", "out/", "out/a-cropped.png",
                                                    "out/b-cropped.jpg", "shots/", "shots/a.png"}));
        QCOMPARE(sizeOf(path("out/a-cropped.png")), kArt.size());
        QCOMPARE(formatOf(path("out/b-cropped.jpg")), QByteArray("jpeg"));
        QVERIFY(cornersAreArtwork(path("out/b-cropped.jpg")));
    }

    void rewritesInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "photo.png" << QByteArray("png");
        QTest::newRow("jpeg") << "photo.jpg" << QByteArray("jpeg");
        // The content decides here, not the name: the rewritten file must still be a JPEG although
        // it is called photo.png.
        QTest::newRow("jpeg named png") << "photo.png" << QByteArray("jpeg");
    }

    void rewritesInPlace()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QVERIFY(writeFramed(path(name), *FileType::fromQtFormat(format), kSize, kArt, Qt::white));

        const Run run = trimlet({"--trim", "--in-place", name}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, trimmedLine(name));
        // The source must be the sole entry, so neither a cropped copy nor a temporary file may
        // remain beside it.
        QCOMPARE(listing(dir->path()), QStringList{name});
        QCOMPARE(sizeOf(path(name)), kArt.size());
        QCOMPARE(formatOf(path(name)), format);
        QVERIFY(cornersAreArtwork(path(name)));
    }

    // Its samples as the file holds them, not as Qt shows them.
    void cmykTiffStaysCmyk()
    {
        QVERIFY(TiffFixtures::writeCmykPages(path("print.tif")));

        const Run run = trimlet({"--trim", "print.tif"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // This fixture has its own geometry: a 37x21 page of which 30x17 pixels are kept, starting
        // at 3,2.
        QCOMPARE(run.out, QStringLiteral("print.tif: 37x21 -> 30x17+3+2\n"));
        // cmykCutDiffers() words the first difference it finds, so an empty text means that the
        // cut matches.
        QCOMPARE(TiffFixtures::cmykCutDiffers(path("print-cropped.tif"), TiffFixtures::kCmykArt),
                 QString());
    }

    // The trimmed copy of a lossy WebP is lossy too, not a lossless file
    // many times its size.
    void lossyWebPStaysLossy()
    {
        QImageWriter writer(path("photo.webp"), "webp");
        // Qt's WebP writer encodes losslessly at quality 100 and lossily below it, so 60 makes a
        // lossy source.
        writer.setQuality(60);
        QVERIFY(writer.write(ImageFixtures::framed(kSize, kArt, Qt::white)));

        const Run run = trimlet({"--trim", "photo.webp"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sizeOf(path("photo-cropped.webp")), kArt.size());
        // A WebP file starts with 12 bytes of RIFF header, followed by the four-letter name of the
        // first chunk. "VP8 " with its trailing space marks lossy data, while lossless data would
        // say "VP8L".
        QCOMPARE(readAll(path("photo-cropped.webp")).mid(12, 4), QByteArray("VP8 "));
    }

    void dryRunWritesNothing_data()
    {
        QTest::addColumn<QStringList>("destination");
        QTest::newRow("next to source") << QStringList{};
        QTest::newRow("output folder") << QStringList{"--output", "out"};
        QTest::newRow("in place") << QStringList{"--in-place"};
    }

    void dryRunWritesNothing()
    {
        QFETCH(QStringList, destination);
        // Made before the listing is taken, so the folder itself never counts as something the dry
        // run wrote.
        QVERIFY(QDir(dir->path()).mkpath("out"));
        QVERIFY(writeFramed(path("photo.png"), FileType::png(), kSize, kArt));
        // The artwork fills this image completely, so there is no margin to cut and the expected
        // line is "unchanged".
        QVERIFY(writeFramed(path("full.png"), FileType::png(), kSize, QRect({0, 0}, kSize)));
        const QByteArray source = readAll(path("photo.png"));
        const QStringList before = listing(dir->path());
        const QStringList arguments = QStringList{"--trim"} + destination;

        // The dry run has to come first. After a real run in place, photo.png would have no margin
        // left and the two outputs could not match.
        const Run dry =
            trimlet(arguments + QStringList{"--dry-run", "photo.png", "full.png"}, dir->path());
        QCOMPARE(dry.err, QString());
        QCOMPARE(dry.exitCode, 0);
        QCOMPARE(listing(dir->path()), before);
        QCOMPARE(readAll(path("photo.png")), source);

        const Run real = trimlet(arguments + QStringList{"photo.png", "full.png"}, dir->path());
        QCOMPARE(real.exitCode, 0);
        // Comparing with a real run ties the dry run's report to what the program then does, for
        // each kind of destination.
        QCOMPARE(dry.out, real.out);
        QCOMPARE(dry.out, trimmedLine("photo.png") + "full.png: unchanged\n");
    }

    // A folder stands where the new file would go, so the write fails; the
    // other image is still trimmed.
    void failedWriteIsReported()
    {
        QVERIFY(writeFramed(path("photo.png"), FileType::png(), kSize, kArt));
        QVERIFY(writeFramed(path("good.png"), FileType::png(), kSize, kArt));
        QVERIFY(QDir(dir->path()).mkpath("photo-cropped.png"));

        const Run run = trimlet({"--trim", "photo.png", "good.png"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 QStringLiteral("trimlet: photo-cropped.png: couldn’t write: is a directory\n"));
        // The failed image appears on the error stream alone; a line here would claim a trim that
        // never reached the disk.
        QCOMPARE(run.out, trimmedLine("good.png"));
        QCOMPARE(listing(dir->path()),
                 (QStringList{"good-cropped.png", "good.png", "photo-cropped.png/", "photo.png"}));
    }

    // A disk that fills up while the file is written, as a limit on the
    // size of files plays it: the line names the reason, nothing is left.
    void fullDiskIsReported()
    {
        // The encoded result must exceed the size limit set below, or the write would succeed and
        // the test would prove nothing.
        QVERIFY(ImageFixtures::write(ImageFixtures::sample(200, 200), path("photo.png"), "png"));
        QProcess process;
        process.setWorkingDirectory(dir->path());
        // Writing past the limit raises SIGXFSZ, which would kill the program. An ignored signal
        // stays ignored across exec, so the write fails with an error instead. The limit counts
        // blocks, 1024 bytes in all where a block is 512. The first argument after the script
        // becomes $0, here the program, and exec makes its exit code that of the process.
        process.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"",
                                  TRIMLET_EXE, "--trim", "photo.png"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("trimlet: photo-cropped.png: couldn’t write: file too large\n"));
        QCOMPARE(process.exitCode(), 1);
        // The part that did fit under the limit must be gone as well.
        QCOMPARE(listing(dir->path()), QStringList{"photo.png"});
    }

    // Only the first of a HEIF's images could be written again: the file is
    // left as it is, and the line says why.
    void heifOfSeveralImagesIsLeftAlone()
    {
        QVERIFY(ImageFixtures::writeHeifImages(path("two.heic"), {QSize(32, 24), QSize(16, 16)}));
        const QByteArray before = readAll(path("two.heic"));
        const Run run = trimlet({"--trim", "--in-place", "two.heic"}, dir->path());
        QCOMPARE(run.err,
                 QStringLiteral("trimlet: two.heic: it holds 2 images and only the first can be "
                                "written again\n"));
        QCOMPARE(run.exitCode, 1);
        // With --in-place a rewrite would have dropped the second image for good, so the bytes
        // have to be identical.
        QCOMPARE(readAll(path("two.heic")), before);
        QCOMPARE(listing(dir->path()), QStringList{"two.heic"});
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Optional so that init() can put a new folder in place for each row; path() may be called
    // only once that has happened.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimWriteTest)
#include "TrimWriteTest.moc"
