// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// --same-rect: the images of one size are all cut to the union of what
// each would keep, so their results line up; other sizes are sets of their
// own.

using namespace CliFixtures;

namespace {

// One image of a set: its name, size and artwork (none for a blank one).
struct Picture
{
    QString name;
    QSize size;
    // The default-constructed rectangle {} is null, and the checks below tell a blank picture by
    // isNull().
    QRect art;
};

} // namespace

// QTest keeps a column's values by their meta type, so the list needs one before addColumn and
// QFETCH can name it.
Q_DECLARE_METATYPE(QList<Picture>)

class TrimSameRectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and again before each data row. Rows may
    // therefore reuse names such as a.png without meeting the outputs of the row before.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // Each row's pictures, and the rectangle their size's set shares: the
    // report gives it, every output of the set has its size, and each
    // artwork sits where it sat in that rectangle.
    void oneRectangleForASet_data()
    {
        QTest::addColumn<QList<Picture>>("pictures");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("lines");

        const QSize size(100, 80);
        // a.png keeps x 10 to 30 and y 10 to 30, b.png x 50 to 80 and y 30 to 60, so their union
        // is 70x50 at 10,10. The blank c.png adds nothing to the union but is counted among the 3
        // and cut like the others. d.png has another size and stays a set of one.
        const QList<Picture> set{{"a.png", size, {10, 10, 20, 20}},
                                 {"b.png", size, {50, 30, 30, 30}},
                                 {"c.png", size, {}},
                                 {"d.png", {60, 60}, {5, 5, 10, 10}}};
        QTest::newRow("a set, a blank one and another size")
            << set << QStringList()
            << QStringList{"a.png: 100x80 -> 70x50+10+10 (shared by 3 images)",
                           "b.png: 100x80 -> 70x50+10+10 (shared by 3 images)",
                           "c.png: 100x80 -> 70x50+10+10 (shared by 3 images)",
                           "d.png: 60x60 -> 10x10+5+5 (shared by 1 image)"};
        // The expected report is the same as for new files: --in-place changes where the result
        // goes, not the rectangle or the text.
        QTest::newRow("in place") << set << QStringList{"--in-place"}
                                  << QStringList{
                                         "a.png: 100x80 -> 70x50+10+10 (shared by 3 images)",
                                         "b.png: 100x80 -> 70x50+10+10 (shared by 3 images)",
                                         "c.png: 100x80 -> 70x50+10+10 (shared by 3 images)",
                                         "d.png: 60x60 -> 10x10+5+5 (shared by 1 image)"};
        // The margin grows each image's own rectangle before they unite.
        QTest::newRow("margin") << set.first(2) << QStringList{"--margin", "5"}
                                << QStringList{
                                       "a.png: 100x80 -> 80x60+5+5 (margin 5, shared by 2 images)",
                                       "b.png: 100x80 -> 80x60+5+5 (margin 5, shared by 2 images)"};
        // Each picture alone would be cut to 10x10, but the two lie in opposite corners, so the
        // union is the full 100x80 and nothing is left to remove.
        QTest::newRow("a union of the whole image")
            << QList<Picture>{{"a.png", size, {0, 0, 10, 10}}, {"b.png", size, {90, 70, 10, 10}}}
            << QStringList()
            << QStringList{"a.png: unchanged (shared by 2 images)",
                           "b.png: unchanged (shared by 2 images)"};
        // With no artwork in any picture of the set there is no rectangle to share, and the blank
        // images are reported rather than cut to nothing.
        QTest::newRow("no artwork in the set")
            << QList<Picture>{{"a.png", size, {}}, {"b.png", size, {}}} << QStringList()
            << QStringList{"a.png: no artwork (shared by 2 images)",
                           "b.png: no artwork (shared by 2 images)"};
    }

    void oneRectangleForASet()
    {
        QFETCH(QList<Picture>, pictures);
        QFETCH(QStringList, options);
        QFETCH(QStringList, lines);
        // The options follow --trim --same-rect and the file names come last, in the order of the
        // row's pictures, which is also the order expected of the report.
        QStringList arguments = QStringList{"--trim", "--same-rect"} + options;
        for (const Picture& picture : pictures) {
            QVERIFY(writeFramed(path(picture.name), FileType::png(), picture.size, picture.art));
            arguments << picture.name;
        }
        // Asked first, so that the run's outputs are not in its way.
        const Run json = trimlet(arguments + QStringList{"--json", "--dry-run"}, dir->path());
        // The dry run before this leaves the sources untouched, so both runs judge the same pixels
        // even in the row that overwrites them.
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, lines.join('\n') + '\n');

        const bool inPlace = options.contains("--in-place");
        const QStringList objects = json.out.split('\n', Qt::SkipEmptyParts);
        // The JSON report has one object per line and image. The loop pairs objects[i] with
        // pictures[i], so the counts must agree before it indexes.
        QCOMPARE(objects.size(), pictures.size());
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const Picture& picture = pictures[i];
            const QJsonObject object = jsonOf(objects[i]);
            const QJsonObject same = object.value("same_rect").toObject();
            // The expected count comes from the row itself: every picture of this size counts,
            // blank or not, which gives 3 for a.png and 1 for d.png in the first row.
            const int images = int(
                std::count_if(pictures.begin(), pictures.end(), [&picture](const Picture& other) {
                    return other.size == picture.size;
                }));
            QCOMPARE(same.value("images"), QJsonValue(images));
            // An image that was not trimmed has no output to measure, so only the report is
            // checked: a shared rectangle is given when there is artwork and left out when there
            // is none. This fits rows whose uncut set is all artwork or all blank; a blank picture
            // in a trimmed set goes on to the checks below.
            if (object.value("outcome") != QJsonValue("trimmed")) {
                QCOMPARE(same.contains("x"), !picture.art.isNull());
                continue;
            }
            const QRect shared = rectOf(same);
            QCOMPARE(rectOf(object.value("kept").toObject()), shared);
            // QString::replace changes the string it is called on, hence the copy of the picture's
            // name.
            const QString output =
                inPlace ? picture.name : QString(picture.name).replace(".png", "-cropped.png");
            QCOMPARE(sizeOf(path(output)), shared.size());
            // Moves the artwork from the source's coordinates to the output's: with the shared
            // corner at 10,10, b.png's artwork at 50,30 must be found at 40,20. A blank picture
            // must still have no opaque pixel, so its box stays null.
            const QRect art =
                picture.art.isNull() ? QRect() : picture.art.translated(-shared.topLeft());
            QCOMPARE(ImageFixtures::opaqueBox(QImage(path(output))), art);
        }
    }

    // An animation takes part with its frames' united rectangle, and every
    // frame is cut to what the set shares.
    void animationTakesPartWithItsFrames()
    {
        QVERIFY(AnimationFixtures::writeGif(path("a.gif"), AnimationFixtures::sample()));
        // The size has to equal the GIF's 40x30, or the two would be separate sets and nothing
        // would be shared.
        QVERIFY(writeFramed(path("b.png"), FileType::png(), {40, 30}, {0, 20, 5, 5}));
        // The | of two QRects is their bounding rectangle, the same union the program is expected
        // to form.
        const QRect shared = AnimationFixtures::sampleUnion() | QRect(0, 20, 5, 5);
        const Run run = trimlet({"--trim", "--same-rect", "a.gif", "b.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QString kept = QStringLiteral("%1x%2+%3+%4")
                                 .arg(shared.width())
                                 .arg(shared.height())
                                 .arg(shared.x())
                                 .arg(shared.y());
        QCOMPARE(run.out, QStringLiteral("a.gif: 40x30 -> %1 (4 frames, shared by 2 images)\n"
                                         "b.png: 40x30 -> %1 (shared by 2 images)\n")
                              .arg(kept));
        // The helper returns a text that is empty when the animations agree, so a failure prints
        // what differs instead of a bare false.
        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(path("a-cropped.gif")),
            AnimationFixtures::cropped(AnimationFixtures::sample(), shared));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // A cut in coded blocks moves the shared rectangle's left and top out
    // to the block grid, and files on one grid all come out alike.
    void losslessKeepsTheGrid()
    {
        const QSize size(100, 90);
        // As drawn, the artworks unite to x 27 to 81 and y 20 to 65. The left edge comes from
        // a.jpg and the top from b.jpg, so neither file alone would give the shared corner.
        for (const auto& [name, art] : {std::pair("a.jpg", QRect(27, 45, 30, 20)),
                                        std::pair("b.jpg", QRect(41, 20, 40, 40))}) {
            // A grey JPEG has a single component, so its grid is the plain 8x8 block.
            const QImage picture = ImageFixtures::framed(size, art, Qt::white)
                                       .convertToFormat(QImage::Format_Grayscale8);
            QVERIFY(ImageFixtures::writeJpeg(picture, path(name), 90));
        }
        // JPEG coding can blur the edges of the artwork, so the wanted rectangle is asked of the
        // program instead of being taken from the drawing. The first line is enough, as both files
        // share one rectangle.
        const Run plain = trimlet(
            {"--trim", "--same-rect", "--dry-run", "--json", "a.jpg", "b.jpg"}, dir->path());
        const QRect wanted = rectOf(jsonOf(plain.out.section('\n', 0, 0)).value("kept").toObject());
        // If either edge already lay on the grid, the rounding below would change nothing there
        // and the test would prove nothing about it.
        QVERIFY(wanted.left() % 8 != 0 && wanted.top() % 8 != 0);

        const Run run =
            trimlet({"--trim", "--same-rect", "--lossless", "a.jpg", "b.jpg"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Integer division rounds left and top down to a multiple of 8, so a corner at 27,20
        // becomes 24,16. The right and bottom edges stay as they were, since only the start of the
        // cut has to meet a block.
        const QRect kept(QPoint(wanted.left() / 8 * 8, wanted.top() / 8 * 8), wanted.bottomRight());
        const QString line = QStringLiteral("100x90 -> %1x%2+%3+%4 (lossless, shared by 2 images)")
                                 .arg(kept.width())
                                 .arg(kept.height())
                                 .arg(kept.x())
                                 .arg(kept.y());
        QCOMPARE(run.out, "a.jpg: " + line + "\nb.jpg: " + line + '\n');
        QCOMPARE(sizeOf(path("a-cropped.jpg")), kept.size());
        QCOMPARE(sizeOf(path("b-cropped.jpg")), kept.size());
    }

    // The limit judges the rectangle each image gets: a blank page among
    // others is cut as they are.
    void limitJudgesTheSharedRectangle()
    {
        const QSize size(100, 100);
        QVERIFY(writeFramed(path("a.png"), FileType::png(), size, {10, 10, 20, 20}));
        QVERIFY(writeFramed(path("b.png"), FileType::png(), size, {10, 10, 60, 60}));
        QVERIFY(writeFramed(path("c.png"), FileType::png(), size, {}));
        // Without the shared rectangle a.png would keep 400 of 10000 pixels, a loss of 96 % and
        // over the limit, while b.png loses 64 % and passes. The dry run writes no b-cropped.png
        // that the next run would meet.
        const Run alone = trimlet(
            {"--trim", "--dry-run", "--max-remove", "80", "a.png", "b.png", "c.png"}, dir->path());
        QCOMPARE(alone.exitCode, 1);
        QCOMPARE(alone.err, QStringLiteral("trimlet: a.png: would remove 96 %; left as it is\n"
                                           "trimlet: c.png: no artwork; left as it is\n"));
        // The union is b.png's 60x60 at 10,10, so all three lose 64 % and pass the limit of 80.
        // The blank c.png is cut too, where alone it was left as it is.
        const Run shared =
            trimlet({"--trim", "--same-rect", "--max-remove", "80", "a.png", "b.png", "c.png"},
                    dir->path());
        QCOMPARE(shared.err, QString());
        QCOMPARE(shared.exitCode, 0);
        for (const char* name : {"a-cropped.png", "b-cropped.png", "c-cropped.png"})
            QCOMPARE(sizeOf(path(name)), QSize(60, 60));
    }

    void helpListsTheOption()
    {
        const Run run = trimlet({"--help"}, dir->path());
        QVERIFY(run.out.contains("--same-rect"));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Optional so that init() can replace it: emplace destroys the former directory, which removes
    // its files, before it makes a new one.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimSameRectTest)
#include "TrimSameRectTest.moc"
