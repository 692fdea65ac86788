// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// --margin, --background and --lossless: what each makes of the kept
// rectangle and of the file written, and how the report names them.

using namespace CliFixtures;

namespace {

// Gives a null image when the file is missing or can't be read, so a failed write shows up as a
// wrong size in the comparisons.
QImage decoded(const QString& path)
{
    QImageReader reader(path);
    // The format is told from the file's bytes and not from its suffix.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

// The tests run the program in a fresh directory on a picture they have just written, then compare
// exit code, report and files. Expected rectangles are either worked out from the drawn artwork
// or, for JPEG, taken from a plain dry run, because coding may shift the edges that the program
// finds.
class TrimShapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // The artwork at 16, 32, 48 × 32 of 96 × 80: the margin grows it and
    // the image holds it, and a margin that reaches every edge leaves
    // nothing to trim, so nothing is written. A black border is artwork to
    // the white rule; the corners' colour, or the colour named, makes it
    // empty.
    void optionShapesTheFile_data()
    {
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("line");
        // An invalid QSize() means that no file is expected: sizeOf() on the missing output has to
        // compare equal to it.
        QTest::addColumn<QSize>("written");
        const QColor clear = Qt::transparent;
        // A margin of 0 changes nothing in the rectangle but is still named in the report, since
        // the option was given.
        QTest::newRow("margin 0") << clear << QStringList{"--margin", "0"}
                                  << "a.png: 96x80 -> 48x32+16+32 (margin 0)" << QSize(48, 32);
        // The margin counts on both sides: 16 - 8 = 8 and 32 - 8 = 24 for the corner, 48 + 16 = 64
        // and 32 + 16 = 48 for the size.
        QTest::newRow("margin 8") << clear << QStringList{"--margin", "8"}
                                  << "a.png: 96x80 -> 64x48+8+24 (margin 8)" << QSize(64, 48);
        // The left edge would be 16 - 20 = -4 and is held at 0; the bottom would be 64 + 20 = 84
        // and is held at 80. Right is 84 and top 12, which leaves 84x68.
        QTest::newRow("margin clamped left and bottom")
            << clear << QStringList{"--margin", "20"} << "a.png: 96x80 -> 84x68+0+12 (margin 20)"
            << QSize(84, 68);
        QTest::newRow("margin to every edge")
            << clear << QStringList{"--margin", "48"} << "a.png: unchanged (margin 48)" << QSize();

        const QColor black = Qt::black;
        const QString trimmed = QStringLiteral("a.png: 96x80 -> 48x32+16+32");
        QTest::newRow("background auto") << black << QStringList{"--background", "auto"}
                                         << trimmed + " (background #000000)" << QSize(48, 32);
        QTest::newRow("background colour") << black << QStringList{"--background", "#000000"}
                                           << trimmed + " (background #000000)" << QSize(48, 32);
        // The border is 10 levels per channel away from the colour named and still counts as
        // empty, so the match allows a tolerance. The report gives the colour in lower case
        // however it was typed.
        QTest::newRow("background near the border")
            << black << QStringList{"--background", "#0a0A0a"} << trimmed + " (background #0a0a0a)"
            << QSize(48, 32);
        // The word is echoed as given, while the same colour written as #FFFFFF in the next row is
        // reported in hexadecimal.
        QTest::newRow("background white") << black << QStringList{"--background", "white"}
                                          << "a.png: unchanged (background white)" << QSize();
        QTest::newRow("background another colour")
            << black << QStringList{"--background", "#FFFFFF"}
            << "a.png: unchanged (background #ffffff)" << QSize();
        // The background first makes the border empty, then the margin grows what is left: 16 - 4
        // = 12, 32 - 4 = 28, and a size of 48 + 8 by 32 + 8.
        QTest::newRow("margin and background")
            << black << QStringList{"--margin", "4", "--background", "auto"}
            << "a.png: 96x80 -> 56x40+12+28 (margin 4, background #000000)" << QSize(56, 40);
    }

    void optionShapesTheFile()
    {
        QFETCH(QColor, border);
        QFETCH(QStringList, options);
        QFETCH(QString, line);
        QFETCH(QSize, written);
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, kArt, border));
        const Run run =
            trimlet(QStringList{"--trim"} + options + QStringList{"a.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, line + '\n');
        QCOMPARE(sizeOf(path("a-cropped.png")), written);
    }

    // With no artwork there is no rectangle for the margin to grow, so the image is reported as
    // blank and the source stays the only file.
    void marginOnNoArtwork()
    {
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, {}));
        const Run run = trimlet({"--trim", "--margin", "8", "a.png"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("a.png: no artwork (margin 8)\n"));
        QCOMPARE(listing(dir->path()), QStringList{"a.png"});
    }

    // The kept blocks are the source's: the wanted rectangle's left and top
    // edges move out to the file's block grid, and every kept pixel decodes
    // as it did, in place as next to the source. Where chroma is
    // subsampled, the new outer row and column are upsampled without their
    // old neighbours, so only the pixels inside them are compared there.
    void losslessKeepsTheCodedBlocks_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("grey") << true << 8 << false;
        // With 4:2:0 one chroma block covers 16x16 pixels, so a cut has to start on a multiple of
        // 16 and not of 8.
        QTest::newRow("colour 4:2:0") << false << 16 << false;
        QTest::newRow("grey, in place") << true << 8 << true;
    }

    void losslessKeepsTheCodedBlocks()
    {
        QFETCH(bool, grey);
        QFETCH(int, grid);
        QFETCH(bool, inPlace);
        // Off both grids, so 8 and 16 keep different edges.
        QImage picture = ImageFixtures::framed({100, 90}, {27, 45, 50, 30}, Qt::white);
        // Greyscale gives a JPEG with one component and an 8 pixel grid; RGB32 gives a colour one,
        // for the rows with a grid of 16.
        picture = grey ? picture.convertToFormat(QImage::Format_Grayscale8)
                       : picture.convertToFormat(QImage::Format_RGB32);
        QVERIFY(ImageFixtures::writeJpeg(picture, path("a.jpg"), 90));
        // The reference is the decoded JPEG and not the drawn picture, because the first encoding
        // already changed pixels. It has to be read before the run, which overwrites a.jpg in the
        // in-place row.
        const QImage before = decoded(path("a.jpg"));
        const Run plain = trimlet({"--trim", "--dry-run", "--json", "a.jpg"}, dir->path());
        QCOMPARE(plain.exitCode, 0);
        const QRect wanted = keptOf(jsonOf(plain.out));
        // At least one edge must lie off the grid, or the cut would need no moving and a plain
        // crop would pass as well.
        QVERIFY(wanted.left() % grid != 0 || wanted.top() % grid != 0);

        QStringList arguments{"--trim", "--lossless", "a.jpg"};
        if (inPlace)
            arguments << "--in-place";
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Left and top round down to the grid: a corner at 27,45 becomes 24,40 for 8 and 16,32 for
        // 16. Right and bottom are kept, so the rectangle only ever grows and no wanted pixel is
        // lost.
        const QRect kept(QPoint(wanted.left() / grid * grid, wanted.top() / grid * grid),
                         wanted.bottomRight());
        QCOMPARE(run.out, QStringLiteral("a.jpg: 100x90 -> %1x%2+%3+%4 (lossless)\n")
                              .arg(kept.width())
                              .arg(kept.height())
                              .arg(kept.x())
                              .arg(kept.y()));
        const QImage after = decoded(path(inPlace ? "a.jpg" : "a-cropped.jpg"));
        QCOMPARE(after.size(), kept.size());
        // Colour leaves out the first row and column, grey compares everything. Only left and top
        // are adjusted, as the right and bottom edges are compared in full.
        const int edge = grey ? 0 : 1;
        const QRect compared = QRect(QPoint(), kept.size()).adjusted(edge, edge, 0, 0);
        // The same area is taken from both images, moved by the kept corner in the source, and has
        // to match pixel for pixel. A cut that decoded and encoded again would be likely to
        // differ.
        QCOMPARE(after.copy(compared), before.copy(compared.translated(kept.topLeft())));
    }

    // Other formats are trimmed as without the option.
    void losslessLeavesOtherFormatsAlone()
    {
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, kArt));
        const Run run = trimlet({"--trim", "--lossless", "a.png"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("a.png: 96x80 -> 48x32+16+32\n"));
        QCOMPARE(sizeOf(path("a-cropped.png")), kArt.size());
        const Run json =
            trimlet({"--trim", "--lossless", "--json", "--dry-run", "a.png"}, dir->path());
        // The field tells how the file was cut and not what was asked: the option was given, but a
        // PNG has no coded blocks to keep.
        QCOMPARE(jsonOf(json.out).value("lossless"), QJsonValue(false));
    }

    // A script reads which options shaped the rectangle and the colour
    // auto found.
    void jsonNamesTheOptions()
    {
        // The numbers show the order of the steps: the margin takes 21,37 to 19,35 and the grid
        // then takes that to 16,32. Rounding first and growing afterwards would give 14,30, off
        // the grid.
        const QImage picture = ImageFixtures::framed({100, 90}, {21, 37, 50, 30}, Qt::black)
                                   .convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(ImageFixtures::writeJpeg(picture, path("a.jpg"), 95));
        const Run run = trimlet(
            {"--trim", "--json", "--margin", "2", "--background", "auto", "--lossless", "a.jpg"},
            dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject object = jsonOf(run.out);
        QCOMPARE(object.value("outcome"), QJsonValue("trimmed"));
        QCOMPARE(object.value("margin"), QJsonValue(2));
        // The program reports the colour it found in place of the word auto, so a script can
        // repeat the run with it.
        QCOMPARE(object.value("background"), QJsonValue("#000000"));
        QCOMPARE(object.value("lossless"), QJsonValue(true));
        const QRect kept = keptOf(object);
        // Only the corner is fixed here, since coding may shift the right and bottom edges a
        // little; the size is checked against the written file instead.
        QCOMPARE(kept.topLeft(), QPoint(16, 32));
        QCOMPARE(decoded(path("a-cropped.jpg")).size(), kept.size());
        QCOMPARE(object.value("output"), QJsonValue("a-cropped.jpg"));
    }

    // The rows cover values that are no whole number from 0 up, colours that are neither white nor
    // six hexadecimal digits, and options given without --trim. The word black is refused although
    // white is accepted, so colour names in general are not understood.
    void refusedValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("negative margin") << QStringList{"--trim", "--margin", "-1", "a.png"};
        QTest::newRow("margin abc") << QStringList{"--trim", "--margin", "abc", "a.png"};
        QTest::newRow("fractional margin") << QStringList{"--trim", "--margin=1.5", "a.png"};
        QTest::newRow("named colour") << QStringList{"--trim", "--background", "black", "a.png"};
        QTest::newRow("short colour") << QStringList{"--trim", "--background", "#fff", "a.png"};
        QTest::newRow("margin without --trim") << QStringList{"--margin", "4", "a.png"};
        QTest::newRow("lossless without --trim") << QStringList{"--lossless", "a.png"};
    }

    void refusedValues()
    {
        QFETCH(QStringList, arguments);
        // The picture could be trimmed without trouble, so the refusal can only come from the
        // arguments.
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, kArt));
        const Run run = trimlet(arguments, dir->path());
        // Bad arguments end with 2 and are refused before any work: the report is empty, the
        // message goes to the error output and no file is added.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("trimlet: "), qPrintable(run.err));
        QCOMPARE(listing(dir->path()), QStringList{"a.png"});
    }

    void helpListsTheOptions()
    {
        const Run run = trimlet({"--help"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        // The placeholders are part of the check, so renaming a value in the help text means
        // changing it here too.
        for (const char* option :
             {"--margin <N>", "--background <COLOUR>", "--lossless", "--max-remove <P>"})
            QVERIFY2(run.out.contains(QLatin1String(option)), option);
    }

private:
    // Needs the directory that init() makes, so it can't be used before init() has run.
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimShapeTest)
#include "TrimShapeTest.moc"
