// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// --max-remove: an image whose trim would remove more of its area than the
// limit, or that has no artwork, keeps its bytes, and the run says so.

using namespace CliFixtures;

namespace {

// 100 × 100, so the area removed is the percentage.
const QSize kSquare{100, 100};

} // namespace

// Runs the trimlet program on small generated PNGs with --max-remove and checks its output, its
// exit status and the files in the folder afterwards. Each _data function fills a table, and Qt
// Test calls the function of the same name once per row, after init() has made an empty folder.
// The statuses tell the results apart: 0 when no image was held back, 1 when one was left as it
// is, 2 when the arguments were refused. As kSquare has 10,000 pixels, the percentages in the
// messages follow from the art rectangles alone.
class TrimLimitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. emplace() destroys the
    // earlier QTemporaryDir, which deletes its folder, so files from one row cannot show up in the
    // next row's listing.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // A 50 × 50 box removes 75 %, a 10 × 10 one 99 %: the limit is a share
    // of the area, and a trim that removes exactly as much is made.
    void limitDecides_data()
    {
        QTest::addColumn<QRect>("art");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("written"); // the file written; empty for none

        // Keeps 2,500 of 10,000 pixels, so the limits 80, 75 and 74 below lie above, on and under
        // the share removed.
        const QRect half(25, 25, 50, 50);
        const QString trimmed = QStringLiteral("a.png: 100x100 -> 50x50+25+25");
        QTest::newRow("under the limit")
            << half << QStringList{"--max-remove", "80"} << 0 << trimmed + " (max remove 80 %)\n"
            << QString() << "a-cropped.png";
        QTest::newRow("at the limit")
            << half << QStringList{"--max-remove", "75"} << 0 << trimmed + " (max remove 75 %)\n"
            << QString() << "a-cropped.png";
        QTest::newRow("over the limit")
            << half << QStringList{"--max-remove", "74"} << 1 << QString()
            << "trimlet: a.png: would remove 75 %; left as it is\n"
            << QString();
        QTest::newRow("over the limit, in place")
            << half << QStringList{"--max-remove", "74", "--in-place"} << 1 << QString()
            << "trimlet: a.png: would remove 75 %; left as it is\n"
            << QString();
        QTest::newRow("over the limit, dry run")
            << half << QStringList{"--max-remove", "74", "--dry-run"} << 1 << QString()
            << "trimlet: a.png: would remove 75 %; left as it is\n"
            << QString();
        QTest::newRow("a speck, limit 98")
            << QRect(45, 45, 10, 10) << QStringList{"--max-remove=98"} << 1 << QString()
            << "trimlet: a.png: would remove 99 %; left as it is\n"
            << QString();
        // The margin grows the box to 20 × 20 before the share is worked out: 400 pixels stay and
        // 96 % goes, so the limit of 98 that stops the bare box above lets this one through.
        QTest::newRow("the margin counts")
            << QRect(45, 45, 10, 10) << QStringList{"--max-remove", "98", "--margin", "5"} << 0
            << "a.png: 100x100 -> 20x20+40+40 (margin 5, max remove 98 %)\n"
            << QString() << "a-cropped.png";
        // No share can exceed 100 %, so this row shows that missing artwork is refused for its own
        // sake and not by the limit.
        QTest::newRow("no artwork, limit 100")
            << QRect() << QStringList{"--max-remove", "100"} << 1 << QString()
            << "trimlet: a.png: no artwork; left as it is\n"
            << QString();
        QTest::newRow("no artwork, in place")
            << QRect() << QStringList{"--max-remove", "100", "--in-place"} << 1 << QString()
            << "trimlet: a.png: no artwork; left as it is\n"
            << QString();
        // Art that fills the image removes 0 %, which is within a limit of 0. No file is written,
        // yet the status is 0, unlike the rows that are left.
        QTest::newRow("nothing to trim, limit 0")
            << QRect(QPoint(), kSquare) << QStringList{"--max-remove", "0"} << 0
            << "a.png: unchanged (max remove 0 %)\n"
            << QString() << QString();
        // Dropping one row of 100 pixels removes 1 %, which is already over a limit of 0.
        QTest::newRow("any trim, limit 0")
            << QRect(0, 0, 100, 99) << QStringList{"--max-remove", "0", "--in-place"} << 1
            << QString() << "trimlet: a.png: would remove 1 %; left as it is\n"
            << QString();
    }

    void limitDecides()
    {
        QFETCH(QRect, art);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, written);
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSquare, art));
        // Taken before the run, so that an image left alone can be compared byte for byte and not
        // just by its pixels.
        const QByteArray before = ImageFixtures::readAll(path("a.png"));
        const Run run =
            trimlet(QStringList{"--trim"} + options + QStringList{"a.png"}, dir->path());
        // A failed QCOMPARE returns at once, so checking the error text first makes a failing run
        // show the program's own message and not a bare status.
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
        // Covers refused and unchanged images alike. The listing catches an extra file, which
        // comparing the bytes of a.png would miss.
        if (written.isEmpty()) {
            QCOMPARE(listing(dir->path()), QStringList{"a.png"});
            QCOMPARE(ImageFixtures::readAll(path("a.png")), before);
        } else {
            // The parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(listing(dir->path()), (QStringList{"a-cropped.png", "a.png"}));
        }
    }

    // One image over the limit leaves the others to be trimmed, in place
    // too, and makes the run's status 1.
    void theOthersAreTrimmed()
    {
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSquare, {45, 45, 10, 10}));
        // Keeps 6,400 of 10,000 pixels, so 36 % goes, under the limit of 50; a.png loses 99 % and
        // comes first, so the run must carry on past it.
        QVERIFY(writeFramed(path("b.png"), FileType::png(), kSquare, {10, 10, 80, 80}));
        const QByteArray before = ImageFixtures::readAll(path("a.png"));
        const Run run =
            trimlet({"--trim", "--in-place", "--max-remove", "50", "a.png", "b.png"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("trimlet: a.png: would remove 99 %; left as it is\n"));
        QCOMPARE(run.out, QStringLiteral("b.png: 100x100 -> 80x80+10+10 (max remove 50 %)\n"));
        QCOMPARE(ImageFixtures::readAll(path("a.png")), before);
        QCOMPARE(sizeOf(path("b.png")), QSize(80, 80));
    }

    // A script reads what became of the image and why, and which limit was
    // given; nothing says it was kept or written.
    void jsonSaysWhy_data()
    {
        QTest::addColumn<QRect>("art");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::newRow("over the limit") << QRect(45, 45, 10, 10) << "left"
                                        << "would remove 99 %; left as it is";
        QTest::newRow("no artwork") << QRect() << "left"
                                    << "no artwork; left as it is";
        // Removes 36 %, under the limit of 60 that jsonSaysWhy() passes. The empty reason also
        // matches an absent key, since toString() gives an empty string for one.
        QTest::newRow("under the limit") << QRect(10, 10, 80, 80) << "trimmed" << QString();
    }

    void jsonSaysWhy()
    {
        QFETCH(QRect, art);
        QFETCH(QString, outcome);
        QFETCH(QString, reason);
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSquare, art));
        const Run run = trimlet({"--trim", "--json", "--max-remove", "60", "a.png"}, dir->path());
        const QJsonObject object = jsonOf(run.out);
        QCOMPARE(object.value("outcome").toString(), outcome);
        // Compared as a JSON number, so the text "60" would not pass.
        QCOMPARE(object.value("max_remove"), QJsonValue(60));
        QCOMPARE(object.value("reason").toString(), reason);
        // Both fields must be absent for an image that was left, so a script can test for the key
        // itself.
        QCOMPARE(object.contains("output"), outcome == "trimmed");
        QCOMPARE(object.contains("kept"), outcome == "trimmed");
        QCOMPARE(run.exitCode, outcome == "trimmed" ? 0 : 1);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("101") << QStringList{"--trim", "--max-remove", "101", "a.png"};
        QTest::newRow("negative") << QStringList{"--trim", "--max-remove", "-1", "a.png"};
        QTest::newRow("fraction") << QStringList{"--trim", "--max-remove=50.5", "a.png"};
        QTest::newRow("a percent sign") << QStringList{"--trim", "--max-remove", "50%", "a.png"};
        // The option comes last so that no argument follows it to be taken as its value.
        QTest::newRow("no value") << QStringList{"--trim", "a.png", "--max-remove"};
        QTest::newRow("without --trim") << QStringList{"--max-remove", "50", "a.png"};
    }

    void refusedValues()
    {
        QFETCH(QStringList, arguments);
        // A sound image with artwork, so the status 2 below comes from the arguments and not from
        // the file.
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSquare, {45, 45, 10, 10}));
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("trimlet: "), qPrintable(run.err));
        QCOMPARE(listing(dir->path()), QStringList{"a.png"});
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Empty until init() runs, so path() may be called only from then on.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimLimitTest)
#include "TrimLimitTest.moc"
