// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <cstdio>
#include <optional>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;
using ImageFixtures::readAll;
using ImageFixtures::writeAll;

// Checks what trimlet --trim prints and writes by running the program on small generated images
// and comparing its output with exact expected text. A test fills a temporary folder, runs trimlet
// with that folder as the working directory, then compares exit code and output, and in some cases
// the files left behind. The _data functions supply rows, and the function of the same name
// without the suffix runs once for each row. The folder is the only state the tests share, and it
// is made anew before each row, so tests may run alone or in any order.
class TrimReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row. If a check
    // fails here, the test body is not run.
    void init()
    {
        // Replacing the old value destroys its QTemporaryDir, which deletes that folder with all
        // its files, so output from one row can't satisfy a check in the next.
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
        // The report gives the kept size first and its offset second, while QRect takes the offset
        // first: QRect(20, 40, 600, 400) reads as 600x400+20+40.
        QTest::newRow("trimmed") << QSize(640, 480) << QRect(20, 40, 600, 400)
                                 << "640x480 -> 600x400+20+40" << true;
        // Pixels count from zero, so (9, 7) is the last column and row of a 10x8 image. An error
        // of one in the bounds would lose this pixel or report another offset.
        QTest::newRow("one pixel in a corner")
            << QSize(10, 8) << QRect(9, 7, 1, 1) << "10x8 -> 1x1+9+7" << true;
        QTest::newRow("art to every edge")
            << QSize(40, 30) << QRect(0, 0, 40, 30) << "unchanged" << false;
        // A default QRect is null with zero size, which stands for an image with no art in it.
        QTest::newRow("nothing but margin") << QSize(40, 30) << QRect() << "no artwork" << false;
    }

    void lineFormats()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, art);
        QFETCH(QString, report);
        QFETCH(bool, written);
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), size, art));
        // Read before the run, so that the comparison at the end shows the source kept its bytes
        // even when a cropped copy was written.
        const QByteArray source = readAll(path("shots/a.png"));

        const Run run = trimlet({"--trim", "shots/a.png"}, dir->path());
        // The error text is compared before the exit code because QCOMPARE leaves the function at
        // the first mismatch, and the text says more about a failure than the number.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "shots/a.png: " + report + "\n");
        // Checked in both directions: an image reported as unchanged or without artwork must not
        // get a cropped copy either.
        QCOMPARE(QFile::exists(path("shots/a-cropped.png")), written);
        if (written)
            QCOMPARE(sizeOf(path("shots/a-cropped.png")), art.size());
        QCOMPARE(readAll(path("shots/a.png")), source);
    }

    void followsFolderAndArgumentOrder()
    {
        // Sorted neither as text nor as expected. The report must ignore case and compare digits
        // as numbers, giving 1, 2, 10.
        const QStringList names{"img10.png", "IMG1.png", "img2.png"};
        for (int i = 0; i < names.size(); ++i) {
            // The width marks which file a line belongs to: img10.png is 30 wide, IMG1.png 31 and
            // img2.png 32, so a line pairing a name with another file's result fails.
            QVERIFY(writeFramed(path("shots/" + names[i]), FileType::png(), {30 + i, 20},
                                {1, 1, 4, 4}));
        }
        QVERIFY(writeFramed(path("z.png"), FileType::png(), {9, 9}, {2, 2, 3, 3}));

        // z.png comes after shots by name but is given first, and must be reported first: sorting
        // applies within a folder, not across arguments.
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
        // Both texts are built while counting up, so they hold the numeric order the run must
        // keep: img2 before img10.
        QString expected;
        QString reasons;
        int broken = 0;
        for (int i = 1; i <= 60; ++i) {
            const QString name = QStringLiteral("shots/img%1.png").arg(i);
            // Picks 4, 13, 22, 31, 40, 49 and 58: seven broken files scattered among 53 good ones,
            // so skipped files can't shift the order of the rest.
            if (i % 9 == 4) {
                QVERIFY(writeAll(path(name), "not an image"));
                reasons += "trimlet: " + name + ": not an image\n";
                ++broken;
                continue;
            }
            // Larger first, so later files tend to finish earlier.
            const QSize size(400 - 5 * i, 50);
            // The left offset cycles through 0 to 6, so neighbouring lines differ. Even the
            // narrowest image, 100 pixels wide at i = 60, has ample room for art that ends at
            // column 16.
            QVERIFY(writeFramed(path(name), FileType::png(), size, {i % 7, 3, 10, 20}));
            // The name is filled in first, which is harmless because it holds no percent sign that
            // the later arg calls could take for a placeholder.
            expected +=
                QStringLiteral("%1: %2x50 -> 10x20+%3+3\n").arg(name).arg(size.width()).arg(i % 7);
        }
        const Run run = trimlet({"--trim", "--dry-run", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, expected);
        QCOMPARE(run.err,
                 reasons + QStringLiteral("trimlet: %1 files couldn’t be opened.\n").arg(broken));
    }

    // A text file with an image name and a cut-off PNG: skipped, counted,
    // not written, and the decoder's complaints stay off the terminal.
    void brokenFilesAreSkipped()
    {
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        // The art starts and ends on multiples of 16, so JPEG's blocks of 8 or 16 pixels don't mix
        // art with margin and the lossy edges stay exact.
        QVERIFY(writeFramed(path("shots/b.jpg"), FileType::jpeg(), {64, 48}, {16, 16, 32, 16},
                            Qt::white));
        QVERIFY(writeAll(path("shots/x.png"), "just some text"));
        const QByteArray whole = readAll(path("shots/a.png"));
        // The first half keeps the PNG signature, so the file is still recognised as a PNG and
        // reported as damaged, unlike x.png, which is no image at all.
        QVERIFY(writeAll(path("shots/cut.png"), whole.left(whole.size() / 2)));

        const Run run = trimlet({"--trim", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("trimlet: shots/cut.png: damaged or incomplete image\n"
                                         "trimlet: shots/x.png: not an image\n"
                                         "trimlet: 2 files couldn’t be opened.\n"));
        QCOMPARE(run.out, QStringLiteral("shots/a.png: 50x40 -> 20x10+5+6\n"
                                         "shots/b.jpg: 64x48 -> 32x16+16+16\n"));
        // The full listing also proves what is absent: no cropped copy of cut.png or x.png, and no
        // stray temporary file that the listing would show.
        QCOMPARE(listing(path("shots")), (QStringList{"a-cropped.png", "a.png", "b-cropped.jpg",
                                                      "b.jpg", "cut.png", "x.png"}));
        QCOMPARE(sizeOf(path("shots/a-cropped.png")), QSize(20, 10));
        QCOMPARE(sizeOf(path("shots/b-cropped.jpg")), QSize(32, 16));
    }

    // Each skipped file gets its own line saying why, before the count.
    void skipReasons_data()
    {
        QTest::addColumn<QString>("name");
        // Also selects the setup in skipReasons: empty creates no file, while "cut" and "locked"
        // are markers for a prepared PNG. Any other content is written as it stands.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "gone.png" << QByteArray() << "no such file";
        QTest::newRow("text with an image name") << "x.png" << QByteArray("text") << "not an image";
        QTest::newRow("no image name") << "notes.txt" << QByteArray("text") << "not an image";
        QTest::newRow("cut off") << "cut.png" << QByteArray("cut") << "damaged or incomplete image";
        // 40000 by 40000 is 1.6 billion pixels, about 6.4 GB at four bytes each.
        QTest::newRow("over the decode limit")
            << "huge.png" << ImageFixtures::pngClaiming(40000, 40000)
            << "larger than the decode limit";
        QTest::newRow("unreadable")
            << "locked.png" << QByteArray("locked") << "unreadable: permission denied";
    }

    void skipReasons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // Stays empty except for the locked file under root, where the run has to happen as
        // another user.
        std::optional<uint> user;
        if (content == "cut") {
            QVERIFY(writeFramed(path(name), FileType::png(), {50, 40}, {5, 6, 20, 10}));
            const QByteArray whole = readAll(path(name));
            QVERIFY(writeAll(path(name), whole.left(whole.size() / 2)));
        } else if (content == "locked") {
            QVERIFY(writeFramed(path(name), FileType::png(), {50, 40}, {5, 6, 20, 10}));
            // Taken away only after the image is written, so the file is a good PNG and permission
            // is the sole reason to skip it.
            QVERIFY(QFile::setPermissions(path(name), {}));
            // Root reads whatever the permissions say; someone else does not.
            if (SystemFixtures::isRoot()) {
                // QTemporaryDir makes a folder only its owner may enter. Qt's flags use one hex
                // digit each for owner, current user, group and others, so 0x7755 lets others list
                // and enter it; otherwise the folder, not the file, would block the run.
                QVERIFY(QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7755)));
                user = SystemFixtures::kNobody;
                const QString why = cannotRunAs(*user, dir->path());
                if (!why.isEmpty())
                    QSKIP(qPrintable(why));
            }
        } else if (!content.isEmpty()) {
            QVERIFY(writeAll(path(name), content));
        }

        const Run run = trimlet({"--trim", name}, dir->path(), user);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 "trimlet: " + name + ": " + reason + "\ntrimlet: 1 file couldn’t be opened.\n");
    }

    // Control characters in names are written as escapes, on both streams,
    // so every path keeps to its line.
    void controlCharactersAreEscaped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("newline") << "two\nlines.png"
                                 << "two\\nlines.png";
        QTest::newRow("tab") << "a\tb.png"
                             << "a\\tb.png";
        // The backslash itself must be doubled, or a name holding a backslash and an n would look
        // the same as one holding a newline.
        QTest::newRow("backslash") << "back\\slash.png"
                                   << "back\\\\slash.png";
        QTest::newRow("escape") << "bell\x07\x1b.png"
                                << "bell\\x07\\x1b.png";
        QTest::newRow("delete") << "del\x7f.png"
                                << "del\\x7f.png";
        QTest::newRow("C1 next line") << QString("nel") + QChar(0x85) + ".png"
                                      << "nel\\u0085.png";
        QTest::newRow("plain unicode") << "café.png"
                                       << "café.png";
    }

    void controlCharactersAreEscaped()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QVERIFY(writeFramed(path(name), FileType::png(), {9, 9}, {2, 2, 3, 3}));
        QVERIFY(QDir(dir->path()).mkpath("broken"));
        // The same name is used for a good and a broken file, so one run shows its escaped form on
        // both streams.
        QVERIFY(writeAll(path("broken/" + name), "text"));

        const Run run = trimlet({"--trim", name, "broken/" + name}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, shown + ": 9x9 -> 3x3+2+2\n");
        QCOMPARE(run.err, "trimlet: broken/" + shown +
                              ": not an image\ntrimlet: 1 file couldn’t be opened.\n");
        // Escaping is for display only: chopped(4) drops ".png" from the real name, and the new
        // file carries the control characters unchanged.
        QVERIFY(QFile::exists(path(name.chopped(4) + "-cropped.png")));
    }

    // A name that is not UTF-8 is valid JSON still, no lone surrogate in
    // it, which strict readers refuse: the escaped name the text report
    // shows, and its bytes in base64 beside it.
    void jsonNamesNotUtf8()
    {
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        const QByteArray folder = QFile::encodeName(path("shots"));
        // Renamed through the C library with raw bytes, because a lone 0xff is not valid UTF-8 and
        // a QString can't carry it reliably to the file system.
        QCOMPARE(std::rename(folder + "/a.png", folder + "/b\xff.png"), 0);

        const Run run = trimlet({"--trim", "--json", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.out.contains(QStringLiteral("\\ud")) && !run.out.contains(QChar(0xfffd)),
                 qPrintable(run.out));
        QJsonParseError error;
        // Parsing the whole output at once also proves there is a single object: a second one
        // after it would be a parse error.
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        for (const QJsonValue& value : object)
            QVERIFY(!value.isString() || value.toString().isValidUtf16());
        // The decoded string holds a backslash, x, f and f as four plain characters, not the byte.
        // The exact name is only in path_base64.
        QCOMPARE(object.value("path").toString(), QStringLiteral("shots/b\\xff.png"));
        QCOMPARE(QByteArray::fromBase64(object.value("path_base64").toString().toLatin1()),
                 QByteArray("shots/b\xff.png"));
        QCOMPARE(object.value("output").toString(), QStringLiteral("shots/b\\xff-cropped.png"));
        QCOMPARE(QByteArray::fromBase64(object.value("output_base64").toString().toLatin1()),
                 QByteArray("shots/b\xff-cropped.png"));
    }

    // --json: one object per line and image that a script reads without
    // guessing, whatever the names hold.
    void jsonLines()
    {
        QVERIFY(writeFramed(path("shots/a\nb.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        QVERIFY(writeFramed(path("shots/full.png"), FileType::png(), {8, 6}, {0, 0, 8, 6}));
        QVERIFY(writeFramed(path("shots/empty.png"), FileType::png(), {8, 6}, {}));
        QVERIFY(writeAll(path("shots/x.png"), "text"));
        QVERIFY(writeFramed(path("shots/y.png"), FileType::png(), {30, 20}, {1, 2, 3, 4}));
        // A folder occupies the name that y.png's cropped copy would take, so y.png is read and
        // trimmed but its write fails.
        QVERIFY(QDir(dir->path()).mkpath("shots/y-cropped.png"));

        // Named one by one: a folder with an image name would be listed too.
        const Run run = trimlet({"--trim", "--json", "shots/a\nb.png", "shots/empty.png",
                                 "shots/full.png", "shots/x.png", "shots/y.png"},
                                dir->path());
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split('\n');
        // Five objects and the empty string after the last newline. A newline from a file name
        // left raw in the output would add a seventh piece.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.last(), QString());
        QList<QJsonObject> objects;
        for (qsizetype i = 0; i < 5; ++i) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(lines[i].toUtf8(), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            QVERIFY(document.isObject());
            objects << document.object();
        }
        const auto rect = [](int x, int y, int width, int height) {
            return QJsonObject{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
        };
        const auto size = [](int width, int height) {
            return QJsonObject{{"width", width}, {"height", height}};
        };
        // Whole objects are compared, so an extra key fails as well as a missing one. Names in
        // valid UTF-8 thus get no path_base64 or output_base64.
        QCOMPARE(objects[0], (QJsonObject{{"path", "shots/a\nb.png"},
                                          {"outcome", "trimmed"},
                                          {"size", size(50, 40)},
                                          {"kept", rect(5, 6, 20, 10)},
                                          {"output", "shots/a\nb-cropped.png"}}));
        // Without artwork there is no kept rectangle, so the key is left out rather than given as
        // zeros.
        QCOMPARE(objects[1], (QJsonObject{{"path", "shots/empty.png"},
                                          {"outcome", "no-artwork"},
                                          {"size", size(8, 6)}}));
        QCOMPARE(objects[2], (QJsonObject{{"path", "shots/full.png"},
                                          {"outcome", "unchanged"},
                                          {"size", size(8, 6)},
                                          {"kept", rect(0, 0, 8, 6)}}));
        QCOMPARE(objects[3],
                 (QJsonObject{
                     {"path", "shots/x.png"}, {"outcome", "skipped"}, {"reason", "not an image"}}));
        // A failed write still reports size, kept and the output it was meant for, while a skipped
        // file has only its path and reason.
        QCOMPARE(objects[4], (QJsonObject{{"path", "shots/y.png"},
                                          {"outcome", "failed"},
                                          {"size", size(30, 20)},
                                          {"kept", rect(1, 2, 3, 4)},
                                          {"output", "shots/y-cropped.png"},
                                          {"reason", "couldn’t write: is a directory"}}));
        QCOMPARE(sizeOf(path("shots/a\nb-cropped.png")), QSize(20, 10));
        // The closing count covers x.png alone: y.png was opened, and its failed write has its own
        // line.
        QCOMPARE(run.err,
                 QStringLiteral("trimlet: shots/x.png: not an image\n"
                                "trimlet: shots/y-cropped.png: couldn’t write: is a directory\n"
                                "trimlet: 1 file couldn’t be opened.\n"));
    }

    // A light-grey margin is artwork at a tolerance below its distance from
    // white and margin above it.
    void toleranceDecides_data()
    {
        QTest::addColumn<QStringList>("tolerance");
        QTest::addColumn<QString>("report");
        const QString trimmed = QStringLiteral("60x40 -> 20x10+8+16");
        // Grey 240 is 15 of 255 levels from white, so at 0, and still at 0.5, the margin counts as
        // art and all 60x40 pixels are kept.
        QTest::newRow("0") << QStringList{"--tolerance", "0"} << "unchanged";
        QTest::newRow("0.5") << QStringList{"--tolerance", "0.5"} << "unchanged";
        QTest::newRow("default 25") << QStringList{} << trimmed;
        // Passed as one argument with an equals sign, so both ways of giving the value are
        // covered.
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
        // Found through its folder, a text file is passed over without a line of its own. Named
        // directly, as in skipReasons, it is reported as not an image.
        QVERIFY(writeAll(path("shots/notes.txt"), "text"));
        const Run run = trimlet({"--trim", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("trimlet: No supported images found.\n"));
    }

private:
    // Gives the absolute path of the file that trimlet, running inside the folder, knows by the
    // relative name.
    QString path(const QString& name) const { return dir->filePath(name); }

    // Optional so that init can replace it for each row; it is empty until init has run, and path
    // relies on it being set.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimReportTest)
#include "TrimReportTest.moc"
