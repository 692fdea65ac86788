// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CliFixtures.h"
#include "DustFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// --ignore-specks: specks count as background when the box is found, on
// every path a file takes through the command line.

using namespace CliFixtures;

// Runs the command on images with stray specks and checks that the box it keeps is that of the art
// alone, for still images, margins, lossless JPEG cuts and GIF animations; values it can't use
// must be refused. A fresh temporary folder is made before each test, which writes its input there
// and runs the command in it. Results are read from the JSON report, the printed line or the size
// of the file written. The lossless and animation tests add a run without the option, as a
// reference or to show that the specks matter.
class TrimDustTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init before each row as well, and emplace drops the former folder first,
        // so no row sees another's files.
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    void keptIgnoresTheSpecks_data() { DustFixtures::addTable(); }

    void keptIgnoresTheSpecks()
    {
        QFETCH(int, speck);
        // Fetched by name, so speck and extra must match the columns that addTable makes.
        QFETCH(DustFixtures::Extra, extra);
        QVERIFY(DustFixtures::image(speck, extra).save(path("a.png")));
        const Run run = trimlet(
            {"--trim", "--dry-run", "--json", "--ignore-specks", QString::number(speck), "a.png"},
            dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject object = jsonOf(run.out);
        QCOMPARE(keptOf(object), DustFixtures::expected(speck, extra));
        // The report gives the value as a JSON number; a string would not compare equal.
        QCOMPARE(object.value("ignore_specks"), QJsonValue(speck));
    }

    // The margin grows the box the specks left, and the file written is
    // that box; the line names both options.
    void withMarginWritesTheBox()
    {
        QVERIFY(DustFixtures::image(3, DustFixtures::Extra::None).save(path("a.png")));
        const Run run =
            trimlet({"--trim", "--margin", "2", "--ignore-specks", "3", "a.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QRect art = DustFixtures::expected(3, DustFixtures::Extra::None);
        // Two pixels more on each side make the box 4 wider and 4 higher: 10x10 at 20,20 would
        // become 14x14 at 18,18. Nothing is clamped here, so the art must lie at least 2 pixels
        // inside the image.
        const QRect kept = art.adjusted(-2, -2, 2, 2);
        QCOMPARE(run.out, QStringLiteral("a.png: 240x200 -> %1x%2+%3+%4 (margin 2, ignore-specks "
                                         "3)\n")
                              .arg(kept.width())
                              .arg(kept.height())
                              .arg(kept.x())
                              .arg(kept.y()));
        QCOMPARE(sizeOf(path("a-cropped.png")), kept.size());
    }

    // A cut in coded blocks keeps the box of the art alone, moved to the
    // block grid as without specks.
    void losslessCutsTheBoxWithoutSpecks()
    {
        // The art's left edge, 40, is a multiple of JPEG's 8 pixel blocks, but its top, 36, is not
        // (4 * 8 + 4), so a lossless cut can't start exactly at the art.
        const QImage clean = ImageFixtures::framed({120, 100}, {40, 36, 48, 40}, Qt::white)
                                 .convertToFormat(QImage::Format_Grayscale8);
        QImage specked = clean;
        {
            // The block ends the painter before the image is saved. The dots lie outside the art
            // on opposite sides; if counted, they would stretch the box from 3,3 to 110,90.
            QPainter painter(&specked);
            painter.fillRect(QRect(3, 3, 1, 1), Qt::black);
            painter.fillRect(QRect(110, 90, 1, 1), Qt::black);
        }
        QVERIFY(ImageFixtures::writeJpeg(clean, path("clean.jpg"), 100));
        QVERIFY(ImageFixtures::writeJpeg(specked, path("specked.jpg"), 100));
        const Run plain =
            trimlet({"--trim", "--dry-run", "--json", "--lossless", "clean.jpg"}, dir->path());
        // Coding can smear a one-pixel dot over its 8x8 block, so the option is given 8 rather
        // than 1.
        const Run run = trimlet(
            {"--trim", "--json", "--lossless", "--ignore-specks", "8", "specked.jpg"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject object = jsonOf(run.out);
        QCOMPARE(object.value("lossless"), QJsonValue(true));
        QCOMPARE(keptOf(object), keptOf(jsonOf(plain.out)));
        QCOMPARE(sizeOf(path("specked-cropped.jpg")), keptOf(object).size());
    }

    // An animation is cut to the union of its frames' art: a speck in one
    // frame is left out of it.
    void animationKeepsTheFramesUnion()
    {
        AnimationFixtures::Animation animation = AnimationFixtures::sample();
        // Two pixels side by side make a speck 2 wide and 1 high, in the third frame only.
        animation.frames[2].setPixel(36, 27, qRgba(255, 0, 0, 255));
        animation.frames[2].setPixel(37, 27, qRgba(255, 0, 0, 255));
        QVERIFY(AnimationFixtures::writeGif(path("a.gif"), animation));
        const Run plain = trimlet({"--trim", "--dry-run", "--json", "a.gif"}, dir->path());
        // Without the option the speck widens the union. This shows that it survives the GIF
        // coding, so the second run has something to ignore.
        QCOMPARE(keptOf(jsonOf(plain.out)),
                 AnimationFixtures::sampleUnion().united(QRect(36, 27, 2, 1)));
        const Run run = trimlet({"--trim", "--dry-run", "--json", "--ignore-specks", "2", "a.gif"},
                                dir->path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(keptOf(jsonOf(run.out)), AnimationFixtures::sampleUnion());
    }

    void refusedValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // 0 and 9 lie just outside values that must work: the lossless test above passes 8.
        for (const char* value : {"0", "9", "-1", "1.5", "abc", ""})
            QTest::addRow("value '%s'", value)
                << QStringList{"--trim", "--ignore-specks", value, "a.png"};
        // The value 2 is fine by itself; the refusal is for the option used without --trim.
        QTest::newRow("without --trim") << QStringList{"--ignore-specks", "2", "a.png"};
    }

    void refusedValues()
    {
        QFETCH(QStringList, arguments);
        // The image is a good one, so the refusal can only come from the arguments.
        QVERIFY(DustFixtures::image(2, DustFixtures::Extra::None).save(path("a.png")));
        const Run run = trimlet(arguments, dir->path());
        // Exit code 2 marks a command line that is refused as a whole, unlike the 1 given when
        // single files fail.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("trimlet: "), qPrintable(run.err));
        QCOMPARE(listing(dir->path()), QStringList{"a.png"});
    }

    void helpListsTheOption()
    {
        const Run run = trimlet({"--help"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QLatin1String("--ignore-specks <N>")));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Optional so that init can replace it for each test; path may be used only after that.
    // Destroying the QTemporaryDir removes the folder.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimDustTest)
#include "TrimDustTest.moc"
