/*
 * Runs the built trimlet on small images made on the spot and compares its standard output,
 * standard error, exit code and resulting files with exact expectations. Each test starts in a
 * temporary folder of its own with an empty shots folder in it; writeFramed puts images with known
 * artwork there. That folder is also the program's working folder, so the paths in the report are
 * relative ones. A data-driven test takes its rows from the _data slot of the same name.
 */
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;
using ImageFixtures::readAll;
using ImageFixtures::writeAll;

class TrimReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // emplace first destroys the folder of the test or row before, files included, so no run
        // sees another's images.
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(QDir(dir->path()).mkpath("shots"));
    }

    void lineFormats_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("art");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("written");
        // The report gives the source size, the kept size, then the kept part's left and top
        // offset. Here 640 - 20 - 600 leaves 20 pixels of margin on the right too.
        QTest::newRow("trimmed") << QSize(640, 480) << QRect(20, 40, 600, 400)
                                 << "640x480 -> 600x400+20+40" << true;
        // The artwork is the very last pixel: x 9 and y 7 are the highest coordinates of a 10x8
        // image, so an edge that is off by one shows.
        QTest::newRow("one pixel in a corner")
            << QSize(10, 8) << QRect(9, 7, 1, 1) << "10x8 -> 1x1+9+7" << true;
        QTest::newRow("art to every edge")
            << QSize(40, 30) << QRect(0, 0, 40, 30) << "unchanged" << false;
        // A null rectangle stands for no artwork at all; the run still exits with 0.
        QTest::newRow("nothing but margin") << QSize(40, 30) << QRect() << "no artwork" << false;
    }

    void lineFormats()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, art);
        QFETCH(QString, report);
        QFETCH(bool, written);
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), size, art));
        const QByteArray source = readAll(path("shots/a.png"));

        const Run run = trimlet({"--trim", "shots/a.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "shots/a.png: " + report + "\n");
        // The result goes beside the source with -cropped in its name, and only when something was
        // cut off.
        QCOMPARE(QFile::exists(path("shots/a-cropped.png")), written);
        if (written)
            QCOMPARE(sizeOf(path("shots/a-cropped.png")), art.size());
        QCOMPARE(readAll(path("shots/a.png")), source);
    }

    void followsFolderAndArgumentOrder()
    {
        // Plain string order would give IMG1, img10, img2. The widths 30, 31 and 32 tie each
        // report line to its file.
        const QStringList names{"img10.png", "IMG1.png", "img2.png"};
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(writeFramed(path("shots/" + names[i]), FileType::png(), {30 + i, 20},
                                {1, 1, 4, 4}));
        }
        // Comes first in the report because it is the first argument, though its name sorts last:
        // only a folder's contents are sorted.
        QVERIFY(writeFramed(path("z.png"), FileType::png(), {9, 9}, {2, 2, 3, 3}));

        const Run run = trimlet({"--trim", "--dry-run", "z.png", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("z.png: 9x9 -> 3x3+2+2\n"
                                         "shots/IMG1.png: 31x20 -> 4x4+1+1\n"
                                         "shots/img2.png: 32x20 -> 4x4+1+1\n"
                                         "shots/img10.png: 30x20 -> 4x4+1+1\n"));
    }

    // Many more files than threads, so results finish out of order.
    void manyFilesKeepTheirOrder()
    {
        QString expected;
        int broken = 0;
        for (int i = 1; i <= 60; ++i) {
            const QString name = QStringLiteral("shots/img%1.png").arg(i);
            // True for 4, 13, 22, 31, 40, 49 and 58, so seven failures lie scattered among the
            // good files and must leave no gap in the report.
            if (i % 9 == 4) {
                QVERIFY(writeAll(path(name), "not an image"));
                ++broken;
                continue;
            }
            // Larger first, so later files tend to finish earlier.
            const QSize size(400 - 5 * i, 50);
            // The left offset runs from 0 to 6, and even the narrowest image, 100 wide at i = 60,
            // has room for the artwork. The first line expected is 395x50 -> 10x20+1+3.
            QVERIFY(writeFramed(path(name), FileType::png(), size, {i % 7, 3, 10, 20}));
            expected +=
                QStringLiteral("%1: %2x50 -> 10x20+%3+3\n").arg(name).arg(size.width()).arg(i % 7);
        }
        const Run run = trimlet({"--trim", "--dry-run", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, expected);
        QCOMPARE(run.err, QStringLiteral("%1 files couldn’t be opened.\n").arg(broken));
    }

    // A text file with an image name and a cut-off PNG: skipped, counted,
    // not written, and the decoder's complaints stay off the terminal.
    void brokenFilesAreSkipped()
    {
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        // White because JPEG has no transparency, and on multiples of 16 so that compression does
        // not smear the artwork into the margin.
        QVERIFY(writeFramed(path("shots/b.jpg"), FileType::jpeg(), {64, 48}, {16, 16, 32, 16},
                            Qt::white));
        QVERIFY(writeAll(path("shots/x.png"), "just some text"));
        const QByteArray whole = readAll(path("shots/a.png"));
        // Half of a real PNG still begins with the PNG signature, unlike x.png, so the two files
        // are broken in different ways.
        QVERIFY(writeAll(path("shots/cut.png"), whole.left(whole.size() / 2)));

        const Run run = trimlet({"--trim", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("2 files couldn’t be opened.\n"));
        QCOMPARE(run.out, QStringLiteral("shots/a.png: 50x40 -> 20x10+5+6\n"
                                         "shots/b.jpg: 64x48 -> 32x16+16+16\n"));
        QCOMPARE(listing(path("shots")), (QStringList{"a-cropped.png", "a.png", "b-cropped.jpg",
                                                      "b.jpg", "cut.png", "x.png"}));
        QCOMPARE(sizeOf(path("shots/a-cropped.png")), QSize(20, 10));
        QCOMPARE(sizeOf(path("shots/b-cropped.jpg")), QSize(32, 16));
    }

    // A light-grey margin is artwork at a tolerance below its distance from
    // white and margin above it.
    void toleranceDecides_data()
    {
        QTest::addColumn<QStringList>("tolerance");
        QTest::addColumn<QString>("report");
        const QString trimmed = QStringLiteral("60x40 -> 20x10+8+16");
        // Grey 240 is 15 steps below white in each channel. Where that counts as artwork, the
        // margin reaches every edge and nothing is cut.
        QTest::newRow("0") << QStringList{"--tolerance", "0"} << "unchanged";
        QTest::newRow("0.5") << QStringList{"--tolerance", "0.5"} << "unchanged";
        QTest::newRow("default 25") << QStringList{} << trimmed;
        QTest::newRow("50") << QStringList{"--tolerance=50"} << trimmed;
        QTest::newRow("100") << QStringList{"--tolerance", "100"} << trimmed;
    }

    void toleranceDecides()
    {
        QFETCH(QStringList, tolerance);
        QFETCH(QString, report);
        QVERIFY(writeFramed(path("grey.png"), FileType::png(), {60, 40}, {8, 16, 20, 10},
                            QColor(240, 240, 240)));
        const Run run = trimlet(
            QStringList{"--trim", "--dry-run"} + tolerance + QStringList{"grey.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "grey.png: " + report + "\n");
    }

    void folderWithoutImages()
    {
        QVERIFY(writeAll(path("shots/notes.txt"), "text"));
        const Run run = trimlet({"--trim", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("No supported images found.\n"));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Empty until init fills it, so path() may be called only from a test that init has prepared.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimReportTest)
#include "TrimReportTest.moc"
