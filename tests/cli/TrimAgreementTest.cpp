// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CliFixtures.h"
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "model/CropModel.h"
#include "model/ImageOpening.h"
#include "ModelFixtures.h"
#include "TestRunner.h"
#include "trim/TrimPlan.h"

#include <functional>
#include <optional>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// One image, one set of options, asked three ways: the plan itself, the
// window's model and the command line's dry run. Each says what a trim
// would do, and they must say the same.

namespace {

using Outcome = TrimPlan::Plan::Outcome;
using JpegFixtures::Encoding;
using Background = CropEngine::Background;

// Writes a row's image at the path given.
using Writer = std::function<bool(const QString& path)>;

// What one of the three says a trim would do.
struct Verdict
{
    // The defaults are those of an image without artwork: a null kept, no canvas and no reason.
    Outcome outcome = Outcome::NoArtwork;
    QRect kept;
    bool lossless = false;
    QString reason;
    // Where the canvas adds to kept: its size, at kept's place on it.
    QRect canvas;
    // Compares every field, the reason's text and the canvas included, so two verdicts that cut
    // alike but explain or pad differently are not equal.
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

const char* outcomeName(Outcome outcome)
{
    // There is no default case, so a compiler can warn when an outcome is added and not named
    // here. The return after the switch serves a value outside the enumeration.
    switch (outcome) {
    case Outcome::Trim:
        return "trim";
    case Outcome::Whole:
        return "nothing to trim";
    case Outcome::NoArtwork:
        return "no artwork";
    case Outcome::Refused:
        return "refused";
    }
    return "?";
}

// QCOMPARE finds this overload by the argument's type and prints its text when two verdicts
// differ. QTest frees the text with delete[], so it has to come from qstrdup. The art alone,
// trimmed, reads "trim, kept 30x22+13+9". The last three parts go into one arg() call, which
// replaces in a single pass, so a percent sign and digit inside a reason stay as they are.
char* toString(const Verdict& verdict)
{
    const QRect& r = verdict.kept;
    const QRect& c = verdict.canvas;
    return qstrdup(QStringLiteral("%1, kept %2x%3+%4+%5%6%7%8")
                       .arg(QLatin1String(outcomeName(verdict.outcome)))
                       .arg(r.width())
                       .arg(r.height())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(verdict.lossless ? QStringLiteral(", lossless") : QString(),
                            verdict.reason.isEmpty() ? QString() : ": " + verdict.reason,
                            c.isNull() ? QString()
                                       : QStringLiteral(", canvas %1x%2+%3+%4")
                                             .arg(c.width())
                                             .arg(c.height())
                                             .arg(c.x())
                                             .arg(c.y()))
                       .toUtf8()
                       .constData());
}

// The canvas is filled in only where the plan pads; otherwise it stays a null rectangle, which
// toString leaves out and which equals the null canvas of another verdict without padding.
Verdict verdictOf(const TrimPlan::Plan& plan)
{
    return {plan.outcome, plan.kept, plan.lossless, plan.reason,
            plan.pads() ? QRect(plan.canvas.at, plan.canvas.size) : QRect()};
}

// Spells a background the way the command line's --background takes it, so that the program is
// asked for the same one as the plan and the window.
QString backgroundArgument(const Background& background)
{
    switch (background.kind()) {
    case Background::Kind::White:
        return QStringLiteral("white");
    case Background::Kind::Auto:
        return QStringLiteral("auto");
    case Background::Kind::Colour:
        break;
    }
    // The mask drops the alpha byte that qRgb sets, and the zeros keep six digits: kGrey,
    // 0xff808890, becomes "#808890", and 0x000010 would become "#000010".
    return QStringLiteral("#%1").arg(background.colour() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// The art of every picture but the animations': its left and top edges lie
// on no block grid, so a lossless cut of a JPEG moves them.
const QRect kArt(13, 9, 30, 22);
// The JPEGs as stored, and the PNGs.
const QSize kJpegSize(61, 43);
// Exactly 4:3, which the row padding the whole image to its own shape relies on. Around kArt it
// leaves 13 pixels left, 9 above, 21 right and 17 below, so a margin of 40 passes every edge.
const QSize kPngSize(64, 48);
const QRgb kGrey = qRgb(0x80, 0x88, 0x90);

// The encoding is captured by copy, since the writer runs in the test function, long after the
// data function that made it has returned.
Writer jpeg(const Encoding& encoding)
{
    return [encoding](const QString& path) { return JpegFixtures::write(path, encoding); };
}

// The shared size and art are set before change runs, so a row's own values win, as where it asks
// for another art or a larger picture.
template <class Change> Writer jpegWith(Change change)
{
    return jpeg(JpegFixtures::encoding([&](Encoding& e) {
        e.size = kJpegSize;
        e.art = kArt;
        change(e);
    }));
}

// An empty art leaves the margin's colour alone, which is how the rows without artwork are made.
Writer png(QRect art, QColor margin = Qt::transparent)
{
    return [art, margin](const QString& path) {
        return ImageFixtures::write(ImageFixtures::framed(kPngSize, art, margin), path, "png");
    };
}

// The options, pixels encoded again or cut in coded blocks.
TrimPlan::Options encoded(int margin = 0, Background background = Background::white())
{
    // In order: tolerance, margin, background and keepJpegQuality. Pad, shape and specks stay at
    // their defaults until padded() or withoutSpecks() sets them on a copy.
    return {25.0, margin, background, false};
}

TrimPlan::Options inBlocks(int margin = 0, Background background = Background::white())
{
    // Asking for blocks is only a wish: the PNG and WebP rows that use this still expect a trim
    // that is not lossless.
    return {25.0, margin, background, true};
}

// The options with a pad and a shape as well.
TrimPlan::Options padded(TrimPlan::Options options, TrimPlan::Pad pad,
                         std::optional<QSize> shape = std::nullopt)
{
    // Pad and shape are both replaced, so leaving out the shape clears one set before.
    options.pad = pad;
    options.shape = shape;
    return options;
}

TrimPlan::Options withoutSpecks(TrimPlan::Options options, int size)
{
    // A size of 0 is the same as not asking: the test passes --ignore-specks only for a size above
    // 0.
    options.ignoreSpecks = size;
    return options;
}

// The art with a dot of side pixels up and left of it, apart from it by
// more than any speck size asked here.
Writer pngWithDot(int side, QColor margin = Qt::transparent)
{
    // The dot covers pixels 1 to side in both directions. With side 3 it ends at 3, which leaves 9
    // free columns and 5 free rows before the art at 13, 9.
    return [side, margin](const QString& path) {
        QImage image = ImageFixtures::framed(kPngSize, kArt, margin);
        for (int y = 1; y < 1 + side; ++y)
            for (int x = 1; x < 1 + side; ++x)
                image.setPixelColor(x, y, Qt::black);
        return ImageFixtures::write(image, path, "png");
    };
}

} // namespace

// QTest keeps column values by meta-type, so the types of the columns are declared here, at global
// scope and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(TrimPlan::Options)
Q_DECLARE_METATYPE(TrimPlan::Plan::Outcome)
Q_DECLARE_METATYPE(std::optional<QRect>)

class TrimAgreementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row. emplace() destroys the directory of the row before, and its files with
    // it, so an "a.png" written earlier cannot be taken for this row's image.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    // The expected values are checked against the plan alone. The window and the command line are
    // then compared with the plan, so a row need not spell out the canvas: the three only have to
    // agree on it.
    void planWindowAndCommandLineAgree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Writer>("write");
        QTest::addColumn<TrimPlan::Options>("options");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("lossless");
        // Where the row knows it: the art as drawn, grown by the margin.
        // None where a JPEG's block grid decides.
        QTest::addColumn<std::optional<QRect>>("kept");
        using std::nullopt;
        const QRect pngWhole(QPoint(), kPngSize);

        QTest::newRow("png") << "a.png" << png(kArt) << encoded() << Outcome::Trim << false
                             << std::optional(kArt);
        // The kept rectangle grows from 13, 9, 30 × 22 to 8, 4, 40 × 32, still inside the picture.
        QTest::newRow("png, margin 5") << "a.png" << png(kArt) << encoded(5) << Outcome::Trim
                                       << false << std::optional(kArt.adjusted(-5, -5, 5, 5));
        // The margin is cut off at the picture's edges, and a kept rectangle as large as the
        // picture leaves nothing to trim.
        QTest::newRow("png, margin to every edge")
            << "a.png" << png(kArt) << encoded(40) << Outcome::Whole << false
            << std::optional(pngWhole);
        QTest::newRow("png, white background") << "a.png" << png(kArt, Qt::white) << encoded()
                                               << Outcome::Trim << false << std::optional(kArt);
        QTest::newRow("png, grey margin is artwork to white")
            << "a.png" << png(kArt, kGrey) << encoded() << Outcome::Whole << false
            << std::optional(pngWhole);
        QTest::newRow("png, auto background")
            << "a.png" << png(kArt, kGrey) << encoded(0, Background::automatic()) << Outcome::Trim
            << false << std::optional(kArt);
        QTest::newRow("png, colour background")
            << "a.png" << png(kArt, kGrey) << encoded(2, Background::colour(kGrey)) << Outcome::Trim
            << false << std::optional(kArt.adjusted(-2, -2, 2, 2));
        QTest::newRow("png, lossless asked")
            << "a.png" << png(kArt) << inBlocks() << Outcome::Trim << false << std::optional(kArt);
        // The margin of 3 is not added where there is nothing to add it to: kept stays null, not a
        // 6 × 6 square.
        QTest::newRow("png, no artwork") << "a.png" << png({}) << encoded(3) << Outcome::NoArtwork
                                         << false << std::optional(QRect());
        QTest::newRow("png, pad 4") << "a.png" << png(kArt) << padded(encoded(), {4, false})
                                    << Outcome::Trim << false << std::optional(kArt);
        // The kept rectangle is the art and its margin only, 11, 7, 34 × 26. Pad and shape show in
        // the canvas, never in kept.
        QTest::newRow("png, margin 2, pad 10 %, square, auto background")
            << "a.png" << png(kArt, kGrey)
            << padded(encoded(2, Background::automatic()), {10, true}, QSize(1, 1)) << Outcome::Trim
            << false << std::optional(kArt.adjusted(-2, -2, 2, 2));
        // Nothing is cut off, yet the outcome is a trim: 64 × 48 is not 4:5, so the canvas has to
        // grow and the file would change.
        QTest::newRow("png, the whole image padded to 4:5")
            << "a.png" << png(kArt) << padded(encoded(40), {}, QSize(4, 5)) << Outcome::Trim
            << false << std::optional(pngWhole);
        // The same request with the picture's own shape needs no larger canvas, so nothing is left
        // to do.
        QTest::newRow("png, the whole image of its own shape")
            << "a.png" << png(kArt) << padded(encoded(40), {}, QSize(4, 3)) << Outcome::Whole
            << false << std::optional(pngWhole);
        QTest::newRow("png, no artwork, padded")
            << "a.png" << png({}) << padded(encoded(), {5, false}, QSize(1, 1))
            << Outcome::NoArtwork << false << std::optional(QRect());

        // A dot of 2 × 2 is a speck from size 2 on; one of 3 × 3 stays art
        // at 2. Specks are found in the pixels, not the profile.
        const QRect withDot2 = kArt.united(QRect(1, 1, 2, 2));
        // The dot pulls the top left corner out to 1, 1, which makes the kept rectangle 42 × 30.
        QTest::newRow("png, a dot, specks kept")
            << "a.png" << pngWithDot(2) << encoded() << Outcome::Trim << false
            << std::optional(withDot2);
        QTest::newRow("png, a dot, specks of 2 ignored")
            << "a.png" << pngWithDot(2) << withoutSpecks(encoded(), 2) << Outcome::Trim << false
            << std::optional(kArt);
        QTest::newRow("png, a dot wider than the specks")
            << "a.png" << pngWithDot(3) << withoutSpecks(encoded(), 2) << Outcome::Trim << false
            << std::optional(kArt.united(QRect(1, 1, 3, 3)));
        QTest::newRow("png, a dot, specks ignored, margin 2, white background")
            << "a.png" << pngWithDot(2, Qt::white) << withoutSpecks(encoded(2), 3) << Outcome::Trim
            << false << std::optional(kArt.adjusted(-2, -2, 2, 2));
        // The specks are left out in the plan with blocks and in the one without that the test
        // compares it with, so the grid alone moves the edges.
        QTest::newRow("jpeg, specks ignored, lossless")
            << "a.jpg" << jpegWith([](Encoding&) {}) << withoutSpecks(inBlocks(), 3)
            << Outcome::Trim << true << std::optional<QRect>();

        const QRect frames = AnimationFixtures::sampleUnion();
        QTest::newRow("gif animation") << "a.gif" << Writer([](const QString& path) {
            return AnimationFixtures::writeGif(path, AnimationFixtures::sample());
        }) << encoded(1) << Outcome::Trim
                                       << false << std::optional(frames.adjusted(-1, -1, 1, 1));
        // Blocks are asked for, but the lossless cut is one of JPEG files, so the kept rectangle
        // follows the frames exactly.
        QTest::newRow("webp animation") << "a.webp" << Writer([](const QString& path) {
            return AnimationFixtures::writeWebP(path, AnimationFixtures::sample());
        }) << inBlocks() << Outcome::Trim
                                        << false << std::optional(frames);

        QTest::newRow("gif animation, pad 3, 16:9") << "a.gif" << Writer([](const QString& path) {
            return AnimationFixtures::writeGif(path, AnimationFixtures::sample());
        }) << padded(encoded(), {3, false}, QSize(16, 9))
                                                    << Outcome::Trim << false
                                                    << std::optional(frames);
        // Coded blocks cannot be padded: Keep JPEG Quality has no effect.
        QTest::newRow("jpeg, square, lossless asked")
            << "a.jpg" << jpegWith([](Encoding&) {}) << padded(inBlocks(), {}, QSize(1, 1))
            << Outcome::Trim << false << std::optional(kArt);

        QTest::newRow("jpeg, encoded") << "a.jpg" << jpegWith([](Encoding&) {}) << encoded()
                                       << Outcome::Trim << false << std::optional(kArt);
        QTest::newRow("jpeg, encoded, margin 3")
            << "a.jpg" << jpegWith([](Encoding&) {}) << encoded(3) << Outcome::Trim << false
            << std::optional(kArt.adjusted(-3, -3, 3, 3));
        // One way of storing the same picture. Chroma sampling sets the size of the coded blocks
        // and so where a lossless cut may start: steps of 8 pixels take the art's left edge from
        // 13 to 8, steps of 16 take it to 0.
        struct Layout
        {
            const char* name;
            std::function<void(Encoding&)> change;
        };
        // Each change builds on the defaults of the encoding. Those are 4:2:0, so that entry
        // changes nothing, and setting one luma factor to 1 halves the block in that direction
        // only.
        const QList<Layout> layouts{
            {"4:4:4",
             [](Encoding& e) {
                 e.lumaH = 1;
                 e.lumaV = 1;
             }},
            {"4:2:2", [](Encoding& e) { e.lumaV = 1; }},
            {"4:2:0", [](Encoding&) {}},
            {"4:4:0", [](Encoding& e) { e.lumaH = 1; }},
            {"grey", [](Encoding& e) { e.colour = Encoding::Colour::Grey; }},
            {"cmyk", [](Encoding& e) { e.colour = Encoding::Colour::Cmyk; }},
            {"progressive 4:2:0", [](Encoding& e) { e.progressive = true; }},
            {"progressive grey",
             [](Encoding& e) {
                 e.progressive = true;
                 e.colour = Encoding::Colour::Grey;
             }},
            {"restart markers", [](Encoding& e) { e.restartInterval = 1; }},
            {"progressive, restart markers",
             [](Encoding& e) {
                 e.progressive = true;
                 e.restartInterval = 2;
             }},
        };
        for (const Layout& layout : layouts) {
            QTest::addRow("jpeg %s, lossless", layout.name)
                << "a.jpg" << jpegWith(layout.change) << inBlocks() << Outcome::Trim << true
                << std::optional<QRect>();
        }
        // All eight Exif orientations; 5 to 8 also swap width and height. The art is given as
        // stored, while the plan's rectangle is in the picture as shown.
        for (int orientation = 1; orientation <= 8; ++orientation) {
            // 4:2:2: a grid wider than high, so a turn the cut missed shows.
            QTest::addRow("jpeg, orientation %d, lossless", orientation)
                << "a.jpg" << jpegWith([orientation](Encoding& e) {
                       e.lumaV = 1;
                       e.orientation = orientation;
                   })
                << inBlocks() << Outcome::Trim << true << std::optional<QRect>();
        }
        // Orientation 6 shows the picture turned clockwise by a quarter, so the distance below the
        // stored art becomes the one to its left: 43 - 30 - 1 = 12. The art's x becomes its y and
        // its sides swap, giving 12, 13, 22 × 30.
        QTest::newRow("jpeg, orientation 6, encoded")
            << "a.jpg" << jpegWith([](Encoding& e) { e.orientation = 6; }) << encoded()
            << Outcome::Trim << false
            << std::optional(QRect(kJpegSize.height() - kArt.bottom() - 1, kArt.x(), kArt.height(),
                                   kArt.width()));
        QTest::newRow("jpeg, margin 3, lossless")
            << "a.jpg" << jpegWith([](Encoding&) {}) << inBlocks(3) << Outcome::Trim << true
            << std::optional<QRect>();
        // Lossless is false although blocks were asked for, because nothing is cut.
        QTest::newRow("jpeg, grey margin is artwork to white")
            << "a.jpg" << jpegWith([](Encoding& e) { e.margin = kGrey; }) << inBlocks()
            << Outcome::Whole << false << std::optional(QRect(QPoint(), kJpegSize));
        QTest::newRow("jpeg, auto background, lossless")
            << "a.jpg" << jpegWith([](Encoding& e) { e.margin = kGrey; })
            << inBlocks(0, Background::automatic()) << Outcome::Trim << true
            << std::optional<QRect>();
        QTest::newRow("jpeg, colour background, lossless")
            << "a.jpg" << jpegWith([](Encoding& e) { e.margin = kGrey; })
            << inBlocks(1, Background::colour(kGrey)) << Outcome::Trim << true
            << std::optional<QRect>();
        // The art reaches the right and bottom edges; the grid moves the
        // left and top ones out to the image's.
        QTest::newRow("jpeg, the grid reaches every edge") << "a.jpg" << jpegWith([](Encoding& e) {
            // The art runs from 5, 3 to the far corner. Blocks are at least 8 pixels wide and
            // high, so the cut has to start at 0, 0 and keeps the whole picture.
            e.art = QRect(QPoint(5, 3), kJpegSize - QSize(5, 3));
        }) << inBlocks() << Outcome::Whole << false << std::optional(QRect(QPoint(), kJpegSize));
        QTest::newRow("jpeg, no artwork") << "a.jpg" << Writer([](const QString& path) {
            return ImageFixtures::writeJpeg(ImageFixtures::framed(kJpegSize, {}, Qt::white), path,
                                            90);
        }) << inBlocks(2) << Outcome::NoArtwork
                                          << false << std::optional(QRect());

        // An orientation stored as a LONG turns neither the pixels nor the
        // cut: the art, wider than the turned picture is wide, is cut in
        // blocks where it is shown.
        const auto untold = [](Encoding& e) {
            // Turned, the picture would be 48 wide, too narrow for an art of 70. The Exif data
            // goes in as a raw APP1 segment, not through the encoding's own orientation, which has
            // no say in how the tag is stored.
            e.size = QSize(96, 48);
            e.art = QRect(13, 9, 70, 30);
            e.segments = {{JPEG_APP0 + 1, JpegFixtures::exifWithLongOrientation(6)}};
        };
        QTest::newRow("jpeg, orientation stored as a LONG, lossless")
            << "a.jpg" << jpegWith(untold) << inBlocks() << Outcome::Trim << true
            << std::optional<QRect>();
        // The rectangle is the art as stored, with no turn worked in.
        QTest::newRow("jpeg, the same encoded")
            << "a.jpg" << jpegWith(untold) << encoded() << Outcome::Trim << false
            << std::optional(QRect(13, 9, 70, 30));
    }

    // The plan is asked with the subject the command line builds; the
    // window is asked as a user sets the options after opening the file;
    // the command line reports a dry run.
    void planWindowAndCommandLineAgree()
    {
        QFETCH(QString, name);
        QFETCH(Writer, write);
        QFETCH(TrimPlan::Options, options);
        QFETCH(Outcome, outcome);
        QFETCH(bool, lossless);
        QFETCH(std::optional<QRect>, kept);
        const QString path = dir->filePath(name);
        QVERIFY(write(path));

        // The level map is asked for only when the options need one, and goes on to the plan in
        // the subject below.
        const auto opened = openImage(
            path, {options.background, options.keepJpegQuality, TrimPlan::needsLevelMap(options)});
        // error() may be read only after a failed opening, and the message can be built even when
        // the check passes, hence the choice inside it.
        QVERIFY2(opened, qPrintable(opened ? QString() : opened.error().reason()));
        TrimPlan::Subject subject{
            opened->profile, opened->type, opened->source.animation.frameCount,
            std::nullopt,    std::nullopt, opened->levels};
        // The header is read only where the plan asks for it, from the file itself, since the
        // block grid is not part of the opened pixels' profile.
        if (TrimPlan::needsJpegHeader(opened->type, options))
            subject.jpegHeader = ImageFile::JpegCrop::readHeader(path);
        const Verdict plan = verdictOf(TrimPlan::plan(subject, options));
        QCOMPARE(plan.outcome, outcome);
        QCOMPARE(plan.lossless, lossless);
        // Rows without a rectangle are those cut in blocks; the check under lossless stands in for
        // this one.
        if (kept)
            QCOMPARE(plan.kept, *kept);
        // A reason goes with a refusal and with nothing else.
        QCOMPARE(plan.reason.isEmpty(), outcome != Outcome::Refused);
        if (lossless) {
            // The grid moved an edge: the cut keeps more than the art.
            TrimPlan::Options unaligned = options;
            // The same subject planned without blocks gives the exact rectangle, margin included.
            // The cut in blocks must contain it, or artwork would be lost, and must differ from
            // it, or the row would not show that the grid was used.
            unaligned.keepJpegQuality = false;
            const QRect art = TrimPlan::plan(subject, unaligned).kept;
            QVERIFY(plan.kept.contains(art));
            QVERIFY(plan.kept != art);
        }

        // Declared before the model, which holds a pointer to it, so that it is destroyed after
        // the model.
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path}));
        QVERIFY(model.active());
        // The setters from here on and the arguments further down carry the same options. One
        // added to TrimPlan::Options has to be passed in both places, or the three are asked
        // different things.
        model.setTolerance(options.tolerance);
        model.setMargin(options.margin);
        model.setBackground(options.background);
        model.setKeepJpegQuality(options.keepJpegQuality);
        model.setPad(options.pad);
        model.setShape(options.shape);
        model.setIgnoreSpecks(options.ignoreSpecks);
        // The profile for another background is made from the full image,
        // and a plan without specks on a worker from its pixels.
        QTRY_VERIFY_WITH_TIMEOUT(model.active()->profileFor == options.background, 60000);
        // What the window says right now. While it has no plan, or shows something other than its
        // plan, the result is a refusal with a reason of its own, which matches none of the
        // expected plans. The comparison below then goes on polling, and prints that reason if
        // time runs out.
        const auto windowVerdict = [&model] {
            const auto activePlan = model.activePlan();
            if (!activePlan)
                return Verdict{Outcome::Refused, {}, false, QStringLiteral("no plan"), {}};
            const auto shown = model.activeKeptRect();
            // A rectangle must be shown exactly when the plan keeps one, and the window must offer
            // a trim exactly when the plan trims.
            if (shown.has_value() != activePlan->keeps() || model.willTrim() != activePlan->trims())
                return Verdict{Outcome::Refused, {}, false, QStringLiteral("shown otherwise"), {}};
            Verdict window = verdictOf(*activePlan);
            // The rectangle on show replaces the plan's own, so the comparison covers what the
            // user sees; toRect() rounds it to whole pixels.
            window.kept = shown ? shown->toRect() : QRect();
            return window;
        };
        // Evaluates the lambda again and again while events are handled, which lets the worker's
        // result arrive.
        QTRY_COMPARE_WITH_TIMEOUT(windowVerdict(), plan, 60000);

        QStringList arguments{"--trim",
                              "--dry-run",
                              "--json",
                              "--tolerance",
                              QString::number(options.tolerance),
                              "--margin",
                              QString::number(options.margin),
                              "--background",
                              backgroundArgument(options.background)};
        // The command line refuses --lossless beside a pad.
        if (options.keepJpegQuality && !options.pads())
            arguments << "--lossless";
        // A pad of 10 percent is passed as "10%" and one of 4 pixels as "4". A shape without a pad
        // has an amount of 0 and sends --pad-to alone.
        if (options.pad.amount > 0)
            arguments << "--pad"
                      << QString::number(options.pad.amount) + (options.pad.percent ? "%" : "");
        if (options.shape)
            arguments
                << "--pad-to"
                << QStringLiteral("%1:%2").arg(options.shape->width()).arg(options.shape->height());
        if (options.ignoreSpecks > 0)
            arguments << "--ignore-specks" << QString::number(options.ignoreSpecks);
        const CliFixtures::Run run = CliFixtures::trimlet(arguments << path, dir->path());
        // Output that is no JSON object gives an empty one here, and the check that follows then
        // prints what the program wrote.
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QVERIFY2(!report.isEmpty(), qPrintable(run.out + run.err));
        const QJsonObject reported = report.value("kept").toObject();
        const QHash<QString, Outcome> outcomes{{"trimmed", Outcome::Trim},
                                               {"unchanged", Outcome::Whole},
                                               {"no-artwork", Outcome::NoArtwork},
                                               {"failed", Outcome::Refused}};
        const QString said = report.value("outcome").toString();
        // Checked first, because value() answers an unknown word with a default outcome, which
        // could pass for a real one.
        QVERIFY2(outcomes.contains(said), qPrintable(said));
        // A key missing from the report reads as false, an empty text or an empty object, so a
        // missing reason equals the plan's empty one.
        const Verdict commandLine{outcomes.value(said), CliFixtures::rectOf(reported),
                                  report.value("lossless").toBool(),
                                  report.value("reason").toString(),
                                  CliFixtures::rectOf(report.value("canvas").toObject())};
        QCOMPARE(commandLine, plan);
        // Nothing to trim and no artwork count as success; only a refusal gives 1.
        QCOMPARE(run.exitCode, outcome == Outcome::Refused ? 1 : 0);
    }

private:
    // Optional so that init() can put a new directory in place for each row.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimAgreementTest)
#include "TrimAgreementTest.moc"
