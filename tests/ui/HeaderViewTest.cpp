// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderView.h"

#include "AnimationFixtures.h"
#include "ElidedLabel.h"
#include "filesystem/NativePath.h"
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "QueueListModel.h"
#include "SlideContainer.h"
#include "TestRunner.h"

#include <cmath>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Whether the image holds a pixel close to colour (text is anti-aliased, its
// strokes still reach the colour itself).
bool holdsColour(const QImage& image, const QColor& colour)
{
    // The three channel differences are summed and must stay below 40. For the accent (230, 0,
    // 200), a pixel (220, 10, 190) is 30 away and matches, while (210, 15, 190) is 45 away and
    // does not.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = pixels.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                return true;
        }
    }
    // Also the result for a null image, whose height of 0 skips the loops.
    return false;
}

} // namespace

// Opens image files in a CropModel and checks what a HeaderView makes of the model's state, both
// as content() data and as laid out child widgets. Files used by several tests are written once in
// initTestCase(), and tests with special needs add their own. Each test declares dialogs, model
// and header in that order, because each takes a pointer to the one before. The child widgets are
// looked up by object name through the helpers at the end.
class HeaderViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The arguments are the image size and the artwork's rectangle as x, y, width and height.
        // Margins of 100 and 80 on each side leave 1000×640 of 1200×800.
        QVERIFY(ModelFixtures::writeFramed(path("framed.png"), {1200, 800}, {100, 80, 1000, 640}));
        // The artwork covers the whole image, so there is nothing to trim.
        QVERIFY(ModelFixtures::writeFramed(path("full.png"), {1200, 800}, {0, 0, 1200, 800}));
        // An empty artwork rectangle on white: an image in which no artwork can be found.
        QVERIFY(ImageFixtures::write(ImageFixtures::framed({300, 200}, {}, Qt::white),
                                     path("white.png"), "png"));
        // A legal name that would read as markup if a label took it for rich text.
        QVERIFY(ModelFixtures::writeFramed(path("<b>x<i>.png"), {60, 40}, {5, 5, 20, 20}));
    }

    void emptyWithoutActiveItem()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        QVERIFY(header.content().isEmpty());
        QCOMPARE(header.sizeHint(), QSize(0, 0));
    }

    void oneImageHasNoBadge()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        QVERIFY(ModelFixtures::open(model, {path("framed.png")}));
        QCOMPARE(header.content().name, QStringLiteral("framed.png"));
        QVERIFY(!header.content().badge);
        // isVisibleTo() asks whether the badge would show along with the header, so the answer
        // does not depend on the window being on screen.
        QVERIFY(!badge(header)->isVisibleTo(&header));
        QCOMPARE(nameLabel(header)->text(), QStringLiteral("framed.png"));
    }

    // The bytes of a name that is not UTF-8 show as U+FFFD, in the header
    // and the queue alike.
    void nameThatIsNotUtf8IsShownReadably()
    {
        QTemporaryDir here;
        // Runs on every way out, including the early return of a failed QVERIFY. Declared after
        // the directory object, it runs before that object's destructor.
        const auto removal = qScopeGuard([&] { ImageFixtures::removeTree(here.path()); });
        QVERIFY(ModelFixtures::writeFramed(here.filePath("x.png"), {60, 40}, {5, 5, 20, 20}));
        // The byte 0xFF never occurs in UTF-8. The file is therefore written under a plain name
        // first and then renamed by its raw bytes.
        QVERIFY(ImageFixtures::renameToBytes(here.filePath("x.png"), "n\xff.png"));
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        // The path is joined as bytes, the directory encoded to its native form first, so that the
        // odd byte reaches the model unchanged.
        QVERIFY(ModelFixtures::open(
            model, {NativePath::fromBytes(QFile::encodeName(here.path()) + "/n\xff.png")}));
        QCOMPARE(header.content().name, QStringLiteral("n\uFFFD.png"));
        const QueueListModel rows(&model);
        QCOMPARE(rows.data(rows.index(0)).toString(), QStringLiteral("n\uFFFD.png"));
    }

    void badgeFollowsThePosition()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        QVERIFY(ModelFixtures::open(model, {path("framed.png"), path("full.png")}));
        // Positions count from 1, and the first file opened is the active one.
        QCOMPARE(header.content().badge, QStringLiteral("1 of 2"));
        QVERIFY(badge(header)->isVisibleTo(&header));
        QCOMPARE(badge(header)->accessibleName(), QStringLiteral("1 of 2"));
        // Items are selected by id, not by index; the header has to follow without being told.
        model.select(model.items()[1].id);
        QCOMPARE(header.content().badge, QStringLiteral("2 of 2"));
        QCOMPARE(header.content().name, QStringLiteral("full.png"));
        // At its ideal width every name is shown whole.
        header.resize(header.sizeHint().width(), header.heightForWidth(header.sizeHint().width()));
        QCOMPARE(nameLabel(header)->shownText(), QStringLiteral("full.png"));
        // Removes the item that is not selected. One image remains, so the badge goes away
        // although the active item stays the same.
        model.remove(model.items()[0].id);
        QVERIFY(!header.content().badge);
        QVERIFY(!badge(header)->isVisibleTo(&header));
    }

    void dimensions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("untrimmed");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<bool>("willTrim");
        QTest::newRow("margins to trim") << "framed.png"
                                         << "1200×800"
                                         << "1000×640" << true;
        QTest::newRow("artwork fills it") << "full.png"
                                          << "1200×800"
                                          << "1200×800" << false;
    }

    // The trimmed size in the accent colour only when trimming changes it.
    void dimensions()
    {
        QFETCH(QString, file);
        QFETCH(QString, untrimmed);
        QFETCH(QString, trimmed);
        QFETCH(bool, willTrim);
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        QPalette palette = header.palette();
        // Far from the usual text and background colours: black is 430 away and white 335, well
        // over the limit of 40 in holdsColour().
        const QColor accent(230, 0, 200);
        palette.setColor(QPalette::Highlight, accent);
        header.setPalette(palette);
        QVERIFY(ModelFixtures::open(model, {path(file)}));

        const auto dims = header.content().dimensions;
        // A failed QVERIFY returns from the test, so the empty optional is never dereferenced
        // below.
        QVERIFY(dims);
        QCOMPARE(dims->untrimmed, untrimmed);
        QCOMPARE(dims->trimmed, trimmed);
        QCOMPARE(dims->willTrim, willTrim);
        header.resize(header.sizeHint());
        QVERIFY(dimensionsRow(header)->isVisibleTo(&header));
        // Compared with willTrim rather than just verified, so the accent must also be absent when
        // nothing is trimmed.
        QCOMPARE(holdsColour(dimensionsRow(header)->grab().toImage(), accent), willTrim);
    }

    // An animation says how many frames the trim applies to; a still
    // image says nothing of frames.
    void animationsSayHowManyFrames()
    {
        QVERIFY(AnimationFixtures::writeGif(path("moving.gif"), AnimationFixtures::sample()));
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        QVERIFY(ModelFixtures::open(model, {path("framed.png")}));
        // A null QString compares equal to an empty one, so either passes.
        QCOMPARE(header.content().dimensions->frames, QString());
        // Measured before the next file is opened, because the row's width follows the active
        // item.
        const int stillWidth = dimensionsRow(header)->sizeHint().width();

        QVERIFY(ModelFixtures::open(model, {path("moving.gif")}));
        // The newly opened file is last in the list. Selecting it explicitly makes it the active
        // item whatever open() leaves selected.
        model.select(model.items().last().id);
        const auto dims = header.content().dimensions;
        QVERIFY(dims);
        // The frames text brings its own leading comma and space, so it is appended directly to
        // the sizes.
        QCOMPARE(dims->untrimmed + " → " + dims->trimmed + dims->frames,
                 QStringLiteral("40×30 → 28×21, 4 frames"));
        // "1200×800 → 1000×640" is wider than "40×30 → 28×21" by less than
        // the frames' words.
        QVERIFY(dimensionsRow(header)->sizeHint().width() > stillWidth);
        QVERIFY(dimensionsRow(header)->accessibleName().endsWith(", 4 frames"));
    }

    // Same Crop for All names how many images share the rectangle, after
    // the sizes; a rectangle of one image alone is not called shared.
    void sameCropSaysHowManyShare()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            paths << path(QStringLiteral("set-%1.png").arg(i));
            // Each rectangle is 20 wide and starts one pixel further right than the last. Over i
            // from 0 to 11 they span x from 0 to 31, hence the shared 31×20.
            QVERIFY(ModelFixtures::writeFramed(paths.last(), {80, 60}, {i, 10, 20, 20}));
        }
        // The last image has another size and stays outside the twelve that share.
        QVERIFY(ModelFixtures::open(model, paths + QStringList{path("framed.png")}));
        QCOMPARE(header.content().dimensions->shared, QString());
        model.setSameCrop(true);
        const auto dims = header.content().dimensions;
        QVERIFY(dims);
        QCOMPARE(dims->untrimmed + " → " + dims->trimmed + dims->notes(),
                 QStringLiteral("80×60 → 31×20, shared by 12 images"));
        QVERIFY(dimensionsRow(header)->accessibleName().endsWith(", shared by 12 images"));
        // Same Crop is still on here, yet this image has no partner and so carries no note.
        model.select(model.items().last().id);
        QCOMPARE(header.content().dimensions->shared, QString());
        // Back to an image that did share, so that the empty text below comes from switching the
        // mode off and not from the selection.
        model.select(model.items().first().id);
        model.setSameCrop(false);
        QCOMPARE(header.content().dimensions->shared, QString());
    }

    void noDimensionsWithoutArtwork()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        // The image without artwork comes first and is therefore active. It still has a name and
        // counts in the badge; only the sizes are missing.
        QVERIFY(ModelFixtures::open(model, {path("white.png"), path("framed.png")}));
        QCOMPARE(header.content().name, QStringLiteral("white.png"));
        QCOMPARE(header.content().badge, QStringLiteral("1 of 2"));
        QVERIFY(!header.content().dimensions);
        QVERIFY(!dimensionsRow(header)->isVisibleTo(&header));
        // No sizes: nothing to put under the name, however narrow.
        header.resize(150, header.heightForWidth(150));
        QVERIFY(!header.isTwoLines());
    }

    // Sizes follow the slider: tolerance 0 keeps the whole image.
    void followsTheTolerance()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        QVERIFY(ModelFixtures::open(model, {path("framed.png")}));
        // The item is not selected again: the header has to take the new sizes from the tolerance
        // change itself. The sizes stay present, with the trimmed one equal to the whole image.
        model.setTolerance(0);
        QCOMPARE(header.content().dimensions->trimmed, QStringLiteral("1200×800"));
        QVERIFY(!header.content().dimensions->willTrim);
    }

    void arrangementFollowsTheWidth()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        QVERIFY(ModelFixtures::open(model, {path("framed.png"), path("full.png")}));
        // Read after opening, since the row's width depends on the sizes it shows.
        const int dims = dimensionsRow(header)->sizeHint().width();
        // Name row at its minimum, spacing, the gap, spacing, the sizes, and padding.
        const int oneLine = 16 + 110 + 8 + 12 + 8 + dims + 16;

        // The fixed parts add up to 170, so sizes 200 wide would need 370. This is the exact
        // threshold: one line fits here and no longer fits one pixel below.
        header.resize(oneLine, header.heightForWidth(oneLine));
        QVERIFY(!header.isTwoLines());
        // QRect::right() is left + width - 1, hence the extra 1 beyond the padding of 16.
        QCOMPARE(dimensionsRow(header)->geometry().right(), oneLine - 16 - 1);
        QCOMPARE(dimensionsRow(header)->geometry().center().y(),
                 nameLabel(header)->geometry().center().y());
        const int oneLineHeight = header.heightForWidth(oneLine);

        // One pixel short, the sizes move below the name and start at the left padding.
        header.resize(oneLine - 1, header.heightForWidth(oneLine - 1));
        QVERIFY(header.isTwoLines());
        QCOMPARE(dimensionsRow(header)->geometry().left(), 16);
        QVERIFY(dimensionsRow(header)->geometry().top() > nameLabel(header)->geometry().bottom());
        QVERIFY(header.heightForWidth(oneLine - 1) > oneLineHeight);
        // The badge is never shortened, however narrow.
        QCOMPARE(badge(header)->width(), badge(header)->sizeHint().width());
        QCOMPARE(dimensionsRow(header)->width(), dims);

        // Widening must bring back the single line, so the arrangement depends on the current
        // width and not on the previous one.
        header.resize(oneLine + 200, oneLineHeight);
        QVERIFY(!header.isTwoLines());
    }

    // In the window the header sits in a sliding region: on two lines, the
    // region is as high as both lines at its width.
    void itsRegionHoldsBothLines()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        auto* header = new HeaderView(&model);
        SlideContainer slide(Qt::Vertical, header);
        slide.show();
        QVERIFY(ModelFixtures::open(model, {path("framed.png"), path("full.png")}));
        slide.setShown(true, 0);
        // Only the width is set; the height passed in is the current one. The region has to work
        // out the height for two lines by itself, and at once, as no wait follows.
        slide.resize(240, slide.height());
        QVERIFY(header->isTwoLines());
        QCOMPARE(slide.height(), header->heightForWidth(240));
        // The header's geometry is in the region's coordinates, so equality means that it fills
        // the region without an offset.
        QCOMPARE(header->geometry(), slide.rect());
    }

    // A name longer than the header keeps its start and its extension.
    void longNameIsShortenedInTheMiddle()
    {
        // 130 characters: under the 255 that common file systems allow for a name, but far too
        // long for a header 400 wide.
        const QString name = QStringLiteral("a-very-long-file-name-that-goes-on-and-on-") +
                             QString(80, QLatin1Char('x')) + QStringLiteral("-end.png");
        QVERIFY(ModelFixtures::writeFramed(path(name), {60, 40}, {5, 5, 20, 20}));
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        // The second image is there to bring up the badge, which competes with the name for the
        // width.
        QVERIFY(ModelFixtures::open(model, {path(name), path("full.png")}));
        header.resize(400, header.heightForWidth(400));
        const QString shown = nameLabel(header)->shownText();
        QVERIFY(shown.startsWith(QStringLiteral("a-very")));
        QVERIFY(shown.endsWith(QStringLiteral("-end.png")));
        // U+2026 is the ellipsis that stands for the part left out.
        QVERIFY(shown.contains(QChar(0x2026)));
        // The shortened name has to leave the badge its full width inside the right padding of 16.
        QVERIFY(badge(header)->geometry().right() < 400 - 16);
        QCOMPARE(badge(header)->width(), badge(header)->sizeHint().width());
    }

    void nameIsPlainText()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        HeaderView header(&model);
        header.show();
        QVERIFY(ModelFixtures::open(model, {path("<b>x<i>.png")}));
        header.resize(600, header.heightForWidth(600));
        ElidedLabel* label = nameLabel(header);
        QCOMPARE(label->shownText(), QStringLiteral("<b>x<i>.png"));
        // Wide enough for every character: markup would have made it narrower.
        QCOMPARE(
            label->sizeHint().width(),
            int(std::ceil(
                QFontMetricsF(label->font()).horizontalAdvance(QStringLiteral("<b>x<i>.png")))));
    }

private:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The lookups return null if no child has the given object name and type. The tests use the
    // result unchecked, so renaming a child in the view means changing these strings too.
    static ElidedLabel* nameLabel(const HeaderView& header)
    {
        return header.findChild<ElidedLabel*>(QStringLiteral("name"));
    }
    static QWidget* badge(const HeaderView& header)
    {
        return header.findChild<QWidget*>(QStringLiteral("badge"));
    }
    static QWidget* dimensionsRow(const HeaderView& header)
    {
        return header.findChild<QWidget*>(QStringLiteral("dimensions"));
    }

    // Shared by all tests of the run and removed with its contents when the test object is
    // destroyed. Files added by one test stay for the later ones, so their names must not clash.
    QTemporaryDir dir;
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included in this same
// file, after the class.
TRIMLET_TEST(HeaderViewTest)
#include "HeaderViewTest.moc"
