// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TrimOptions.h"
#include "CliFixtures.h"
#include "engine/CropEngine.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// --pad and --pad-to: the canvas each writes, where the artwork sits on
// it, what the added pixels are, and how the report names them.

using namespace CliFixtures;

// Checks the canvas that --pad and --pad-to produce, from the parsing of the options to the pixels
// written. Most tests run the trimlet program in a fresh folder from init() and compare its report
// with the decoded file; refusals() calls the parser directly to compare whole messages. The
// expected geometry follows one order: the artwork is grown by the margin and clipped to the
// image, the pad is added around that, and the result is then extended to the shape asked for. For
// JPEG, the expected file is built through CropEngine and ImageFile and compared byte for byte.
class TrimPadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too. Replacing the QTemporaryDir deletes the earlier folder, so an
    // a-cropped.png from one row cannot satisfy the checks of the next.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // The artwork at 16, 32, 48 × 32 of 96 × 80, on a transparent margin
    // (an image with alpha) or an opaque one. Every pixel of the canvas
    // outside the kept rectangle is exactly the pad's colour; the kept
    // rectangle is centred (within a pixel) for --pad-to.
    void padShapesTheFile_data()
    {
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QPoint>("at");
        // The values are written as QRgb(...) below because Qt Test requires the type streamed in
        // to be the column's own; a plain 0 would be an int.
        QTest::addColumn<QRgb>("padded");
        const QColor clear = Qt::transparent;
        const QColor white = Qt::white;
        const QString trimmed = QStringLiteral("a.png: 96x80 -> 48x32+16+32");
        QTest::newRow("pad 8, transparent")
            << clear << QStringList{"--pad", "8"} << trimmed + " (pad 8, canvas 64x48+8+8)" << kArt
            << QSize(64, 48) << QPoint(8, 8) << QRgb(0);
        // 10 % of the 48 pixel width is 4.8, rounded to 5. The same 5 pixels go above and below,
        // although 10 % of the height would be only 3.2, so the canvas is 48 + 10 by 32 + 10.
        QTest::newRow("pad 10 %, white")
            << white << QStringList{"--pad", "10%"} << trimmed + " (pad 10%, canvas 58x42+5+5)"
            << kArt << QSize(58, 42) << QPoint(5, 5) << QRgb(0xFFFFFFFF);
        // The margin stops at the image's edges: left 16 − 20 becomes 0, top is 32 − 20 = 12,
        // right is 64 + 20 = 84, and bottom 84 is cut to 80, which gives 84 × 68. The pad is not
        // held by those edges and adds 4 on all sides.
        QTest::newRow("margin first, then pad past the edge")
            << white << QStringList{"--margin", "20", "--pad", "4"}
            << "a.png: 96x80 -> 84x68+0+12 (margin 20, pad 4, canvas 92x76+4+4)"
            << QRect(0, 12, 84, 68) << QSize(92, 76) << QPoint(4, 4) << QRgb(0xFFFFFFFF);
        // Only the short side grows: 16 rows are added to the 32, 8 of them above the art.
        QTest::newRow("square, transparent") << clear << QStringList{"--pad-to", "1:1"}
                                             << trimmed + " (pad-to 1:1, canvas 48x48+0+8)" << kArt
                                             << QSize(48, 48) << QPoint(0, 8) << QRgb(0);
        // 48 × 4 / 5 is 38.4, rounded up to 39 so that the art still fits. Of the 7 added rows, 3
        // go above and 4 below.
        QTest::newRow("5:4, the odd row at the bottom")
            << white << QStringList{"--pad-to", "5:4"}
            << trimmed + " (pad-to 5:4, canvas 48x39+0+3)" << kArt << QSize(48, 39) << QPoint(0, 3)
            << QRgb(0xFFFFFFFF);
        // The percentage comes first: 5 % of 48 is 2.4, rounded to 2, which makes 52 × 36.
        // Squaring adds 16 rows, 8 above, so the art starts at y = 2 + 8 = 10.
        QTest::newRow("pad 5 % and square, background auto")
            << QColor(Qt::black)
            << QStringList{"--pad", "5%", "--pad-to", "1:1", "--background", "auto"}
            << trimmed + " (background #000000, pad 5%, pad-to 1:1, canvas 52x52+2+10)" << kArt
            << QSize(52, 52) << QPoint(2, 10) << QRgb(0xFF000000);
        QTest::newRow("pad in the colour given")
            << QColor(0x33, 0x66, 0x99) << QStringList{"--pad", "3", "--background", "#336699"}
            << trimmed + " (background #336699, pad 3, canvas 54x38+3+3)" << kArt << QSize(54, 38)
            << QPoint(3, 3) << QRgb(0xFF336699);
        // A margin of 48 reaches past all four edges, so nothing is trimmed away; the pad alone is
        // reason enough to write a file.
        QTest::newRow("the whole image padded is written")
            << white << QStringList{"--margin", "48", "--pad", "2"}
            << "a.png: 96x80 -> 96x80+0+0 (margin 48, pad 2, canvas 100x84+2+2)"
            << QRect(QPoint(), kSize) << QSize(100, 84) << QPoint(2, 2) << QRgb(0xFFFFFFFF);
        // 96 × 80 is 6:5 already, so there is nothing to trim or add. The default QSize is
        // invalid, and padShapesTheFile() takes that to mean that no file is expected.
        QTest::newRow("the whole image of the shape already")
            << white << QStringList{"--margin", "48", "--pad-to", "6:5"}
            << "a.png: unchanged (margin 48, pad-to 6:5)" << QRect() << QSize() << QPoint()
            << QRgb(0);
        // A pad of 0 is accepted and named in the report, but no canvas is, since the file has
        // just the size of the kept rectangle.
        QTest::newRow("pad 0 adds nothing")
            << clear << QStringList{"--pad", "0"} << trimmed + " (pad 0)" << kArt << kArt.size()
            << QPoint() << QRgb(0);
    }

    void padShapesTheFile()
    {
        QFETCH(QColor, border);
        QFETCH(QStringList, options);
        QFETCH(QString, line);
        QFETCH(QRect, kept);
        QFETCH(QSize, canvas);
        QFETCH(QPoint, at);
        QFETCH(QRgb, padded);
        QImage source = ImageFixtures::framed(kSize, kArt, border);
        // RGB32 has no alpha channel, so the source PNG is opaque as a file and not merely in its
        // pixels. The check on the written file's alpha below depends on this.
        if (border.alpha() == 255)
            source = source.convertToFormat(QImage::Format_RGB32);
        QVERIFY(ImageFixtures::write(source, path("a.png"), "png"));
        const Run run =
            trimlet(QStringList{"--trim"} + options + QStringList{"a.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, line + '\n');
        // Nothing was written for this row, so the checks on the decoded file must be skipped.
        if (!canvas.isValid()) {
            QVERIFY(!QFile::exists(path("a-cropped.png")));
            return;
        }
        const QImage written = ImageFixtures::decoded(path("a-cropped.png"));
        QCOMPARE(written.size(), canvas);
        QCOMPARE(written.hasAlphaChannel(), border.alpha() != 255);
        const QString mismatch = ImageFixtures::canvasMismatch(written, source, kept, at, padded);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Finds the art's corner on the canvas even when a margin lies between it and the kept
        // rectangle: with margin 20 and pad 4 it is at 4 + 16 − 0 = 20 and 4 + 32 − 12 = 24.
        QCOMPARE(written.pixel(at + kArt.topLeft() - kept.topLeft()), ImageFixtures::kFramedArt);
        if (options.contains("--pad-to")) {
            // This is the gap on the left less the gap on the right. An odd number of added pixels
            // cannot be halved, so a difference of 1 is allowed: for 5:4 the vertical one is 6 +
            // 32 − 39 = −1.
            QVERIFY(qAbs(2 * at.x() + kept.width() - canvas.width()) <= 1);
            QVERIFY(qAbs(2 * at.y() + kept.height() - canvas.height()) <= 1);
        }
    }

    // A JPEG is padded a row at a time, without the canvas: the file is
    // the one the canvas, made and encoded, gives, byte for byte, metadata
    // and all, in colour or grey.
    void paddedJpegIsItsCanvasFile_data()
    {
        QTest::addColumn<QColor>("border");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("square, white")
            << QColor(Qt::white) << false << QStringList{"--pad", "5%", "--pad-to", "1:1"}
            << QRgb(0xFFFFFFFF);
        QTest::newRow("colour given")
            << QColor(0x33, 0x66, 0x99) << false
            << QStringList{"--pad", "7", "--background", "#336699"} << QRgb(0xFF336699);
        QTest::newRow("grey") << QColor(Qt::white) << true << QStringList{"--pad-to", "4:5"}
                              << QRgb(0xFFFFFFFF);
        // Red on a grey image is the one row whose pad colour has no equal among the greys of the
        // source. What the file should hold is left to the encoder that makes the expected bytes.
        QTest::newRow("grey on a colour")
            << QColor(Qt::white) << true << QStringList{"--pad", "3", "--background", "#ff0000"}
            << QRgb(0xFFFF0000);
    }

    void paddedJpegIsItsCanvasFile()
    {
        QFETCH(QColor, border);
        QFETCH(bool, grey);
        QFETCH(QStringList, options);
        QFETCH(QRgb, fill);
        QImage source = ImageFixtures::framed(kSize, kArt, border);
        // JPEG holds no alpha, so the source is made opaque or single-channel before it is
        // written.
        source = source.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        QVERIFY(ImageFixtures::writeJpeg(source, path("a.jpg"), 90));
        const Run run =
            trimlet(QStringList{"--trim", "--json"} + options + QStringList{"a.jpg"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // A missing key or field reads as 0, so an absent rectangle comes out empty instead of
        // stopping the test here.
        const auto rectOf = [](const QJsonValue& value) {
            const QJsonObject rect = value.toObject();
            return QRect(rect.value("x").toInt(), rect.value("y").toInt(),
                         rect.value("width").toInt(), rect.value("height").toInt());
        };
        // The rectangles come from the program's own report, because JPEG loss can shift where the
        // artwork seems to end. This test therefore checks the pixels and the encoding, not the
        // geometry.
        const QRect kept = rectOf(object.value("kept"));
        const QRect canvas = rectOf(object.value("canvas"));
        // Stops if no kept rectangle was reported, or if the canvas is no larger than it, when no
        // padding would be tested.
        QVERIFY(!kept.isEmpty() && canvas.size() != kept.size());

        // Starts from the decoded JPEG and not from the image in memory, which still has the
        // pixels from before the lossy encoding.
        const auto loaded = ImageFile::load(path("a.jpg"));
        QVERIFY(loaded);
        const auto placed = CropEngine::cropFrames(loaded->image, {}, kept,
                                                   {canvas.size(), canvas.topLeft(), fill});
        QVERIFY(placed);
        // Passing the loaded source lets the encoder carry over what belongs to the original file;
        // without it the bytes could differ although the pixels agree.
        const auto expected = ImageFile::encode(placed->first(), FileType::jpeg(), loaded->source);
        QVERIFY(expected);
        QVERIFY(ImageFixtures::readAll(path("a-cropped.jpg")) == *expected);
    }

    // With --same-rect the shared rectangle is padded once: every image of
    // the set comes out the same size, its art where the others' is.
    void sameRectIsPaddedOnce()
    {
        // Neither image's art fills the shared rectangle. Padded by itself, a.png would come to 28
        // × 18 and then 28 × 28, far from the size expected below.
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, QRect(16, 32, 20, 10)));
        QVERIFY(writeFramed(path("b.png"), FileType::png(), kSize, QRect(40, 40, 24, 24)));
        const Run run =
            trimlet({"--trim", "--same-rect", "--pad", "4", "--pad-to", "1:1", "a.png", "b.png"},
                    dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // The union, 16, 32, 48 × 32, padded to 56 × 40, then squared.
        const QImage a = ImageFixtures::decoded(path("a-cropped.png"));
        // Squaring 56 × 40 adds 8 rows above, so the shared rectangle starts at 4, 4 + 8 = 12. The
        // art of b.png lies 24 right and 8 down from its corner, hence the offsets below.
        const QImage b = ImageFixtures::decoded(path("b-cropped.png"));
        QCOMPARE(a.size(), QSize(56, 56));
        QCOMPARE(b.size(), QSize(56, 56));
        QCOMPARE(a.pixel(4, 12), ImageFixtures::kFramedArt);
        QCOMPARE(b.pixel(4 + 24, 12 + 8), ImageFixtures::kFramedArt);
        // One pixel left of the shared rectangle is pad, which is fully transparent here.
        QCOMPARE(a.pixel(3, 12), 0u);
    }

    // A script reads the pad asked for and the canvas written.
    void jsonNamesThePad_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QJsonObject>("fields");
        QTest::newRow("pixels")
            << QStringList{"--pad", "8"}
            << QJsonObject{
                   {"pad", 8},
                   {"canvas", QJsonObject{{"width", 64}, {"height", 48}, {"x", 8}, {"y", 8}}}};
        // 4.8 rounds to 5, which gives 58 × 42; squaring adds 16 rows, so y is 5 + 8 = 13. A
        // percentage has its own key, and "pad" must then be absent.
        QTest::newRow("percent and shape")
            << QStringList{"--pad", "10%", "--pad-to", "1:1"}
            << QJsonObject{
                   {"pad_percent", 10},
                   {"pad_to", "1:1"},
                   {"canvas", QJsonObject{{"width", 58}, {"height", 58}, {"x", 5}, {"y", 13}}}};
        QTest::newRow("neither") << QStringList{"--margin", "0"} << QJsonObject{};
    }

    void jsonNamesThePad()
    {
        QFETCH(QStringList, options);
        QFETCH(QJsonObject, fields);
        QVERIFY(writeFramed(path("a.png"), FileType::png(), kSize, kArt));
        const Run run =
            trimlet(QStringList{"--trim", "--json", "--dry-run"} + options + QStringList{"a.png"},
                    dir->path());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // Looks at all four keys in each row. A key missing from the expected fields gives an
        // undefined value, which equals only a key missing from the output, so extra fields fail
        // too.
        for (const char* key : {"pad", "pad_percent", "pad_to", "canvas"})
            QCOMPARE(object.value(key), fields.value(key));
        // The canvas is reported on a dry run although no file is made.
        QVERIFY(!QFile::exists(path("a-cropped.png")));
    }

    // Values the options do not take, and --lossless, whose coded blocks
    // cannot be padded.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // arg() replaces only a percent sign followed by a digit, so "0%" and "100%," stay as they
        // are. It returns a new string, which lets the rows share one template.
        const QString pad = QStringLiteral("The pad must be a whole number of pixels, 0 or more, "
                                           "or a percentage from 0% to 100%, not “%1”.");
        const QString shape = QStringLiteral(
            "The shape must be two whole numbers above 0 as W:H, such as 1:1 or 4:5, not “%1”.");
        QTest::newRow("pad -1") << QStringList{"--pad", "-1"} << pad.arg("-1");
        QTest::newRow("pad of words") << QStringList{"--pad", "wide"} << pad.arg("wide");
        QTest::newRow("pad 101 %") << QStringList{"--pad", "101%"} << pad.arg("101%");
        QTest::newRow("pad 2.5") << QStringList{"--pad", "2.5"} << pad.arg("2.5");
        QTest::newRow("pad %") << QStringList{"--pad", "%"} << pad.arg("%");
        QTest::newRow("shape of one number") << QStringList{"--pad-to", "1"} << shape.arg("1");
        QTest::newRow("shape 0:1") << QStringList{"--pad-to", "0:1"} << shape.arg("0:1");
        QTest::newRow("shape 1:-1") << QStringList{"--pad-to", "1:-1"} << shape.arg("1:-1");
        QTest::newRow("shape 1:1:1") << QStringList{"--pad-to", "1:1:1"} << shape.arg("1:1:1");
        QTest::newRow("shape 16x9") << QStringList{"--pad-to", "16x9"} << shape.arg("16x9");
        QTest::newRow("pad with lossless")
            << QStringList{"--pad", "4", "--lossless"}
            << QStringLiteral(
                   "--pad and --lossless cannot be used together: coded blocks cannot be padded.");
        // Here --lossless comes first, yet the message still names the pad option first, so the
        // wording does not follow the order typed.
        QTest::newRow("shape with lossless")
            << QStringList{"--lossless", "--pad-to", "1:1"}
            << QStringLiteral("--pad-to and --lossless cannot be used together: coded blocks "
                              "cannot be padded.");
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // Parsed within the test, without starting the program, so a.png need not exist and the
        // message is compared without the program's prefix.
        const CommandLine line =
            parseCommandLine(QStringList{"trimlet", "--trim"} + arguments + QStringList{"a.png"});
        QCOMPARE(line.action, CommandLine::Action::UsageError);
        QCOMPARE(line.error, error);
    }

    // The exit status a script sees for a refused value.
    void refusedValueExitsWith2()
    {
        // No a.png is made, so the status must come from the refused value and not from reading an
        // image.
        const Run run = trimlet({"--trim", "--pad-to", "square", "a.png"}, dir->path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("square"), qPrintable(run.err));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimPadTest)
#include "TrimPadTest.moc"
