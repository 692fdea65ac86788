// SPDX-License-Identifier: GPL-3.0-or-later
#include "trim/TrimPlan.h"

#include "DustFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QTest>

// The plan alone, on profiles made here: what the margin, the block grid
// and a header that cannot serve make of the artwork's box. That the
// window and the command line follow it is the agreement test's.

using Header = ImageFile::JpegCrop::Header;
using Outcome = TrimPlan::Plan::Outcome;
using Flag = TrimPlan::Flag;

// Checks the plan that TrimPlan makes for an image: what is kept, on which canvas, whether the cut
// is lossless, and why it is refused. The table-driven tests draw an image with artwork at a known
// place, reduce it to a CropEngine profile, and hand that with options to TrimPlan::plan; no image
// file is read. The expected rectangles are written out as numbers for the most part, so a change
// of rounding or of order between margin, grid, pad and shape shows up as a failed row. The
// declarations here let these types be columns of the tables.
Q_DECLARE_METATYPE(std::optional<Result<Header>>)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<Flag>)
Q_DECLARE_METATYPE(TrimPlan::Pad)
Q_DECLARE_METATYPE(std::optional<QSize>)
Q_DECLARE_METATYPE(CropEngine::Background)

namespace {

const QSize kSize{100, 80};

// Wrapped in a Result, as a header that was read is one of the two things the plan may be handed;
// the other is a Failure.
Result<Header> grid(QSize stored, QSize block, int orientation = 1)
{
    return Header{stored, block, orientation};
}

} // namespace

// Qt Test runs each private slot as a test and fills it from the slot of the same name ending in
// _data, once for each row. The fetched names must match the column names and types exactly.
class TrimPlanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plan_data()
    {
        QTest::addColumn<QRect>("art");
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<bool>("keepJpegQuality");
        // This column has three states: nothing when no header was handed over, a Failure when
        // reading it failed, and a Header otherwise.
        QTest::addColumn<std::optional<Result<Header>>>("header");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<bool>("lossless");
        QTest::addColumn<QString>("reason");

        // Covers columns 21 to 60 and rows 37 to 56 of the 100 × 80 image, which leaves 21 pixels
        // at the left, 37 at the top, 39 at the right and 23 at the bottom.
        const QRect art(21, 37, 40, 20);
        const std::optional<Result<Header>> none;
        const auto block16 = std::optional(grid(kSize, {16, 16}));
        QTest::newRow("artwork") << art << 0 << false << false << none << Outcome::Trim << art
                                 << false << QString();
        // 30 pixels pass the left and bottom edges and are held there: columns 0 to 90, rows 7 to
        // 79.
        QTest::newRow("margin within the image")
            << art << 30 << false << false << none << Outcome::Trim << QRect(0, 7, 91, 73) << false
            << QString();
        // 50 is more than the widest gap of 39, so nothing is left to cut and the outcome is
        // Whole.
        QTest::newRow("margin reaching every edge")
            << art << 50 << false << false << none << Outcome::Whole << QRect(QPoint(), kSize)
            << false << QString();
        QTest::newRow("no artwork") << QRect() << 0 << false << false << none << Outcome::NoArtwork
                                    << QRect() << false << QString();
        // A header that reads well changes nothing here: without artwork there is no rectangle to
        // move to the grid.
        QTest::newRow("no artwork, JPEG cut in blocks")
            << QRect() << 0 << true << true << block16 << Outcome::NoArtwork << QRect() << false
            << QString();
        QTest::newRow("keep JPEG quality on another format")
            << art << 0 << false << true << none << Outcome::Trim << art << false << QString();
        // Without the option the cut follows the artwork's own edges, at the price of a new
        // encoding.
        QTest::newRow("JPEG encoded again")
            << art << 0 << true << false << none << Outcome::Trim << art << false << QString();
        // Only the left and top move out to a block boundary, 21 to 16 and 37 to 32. The right and
        // bottom edges stay at 61 and 57, which gives 45 × 25.
        QTest::newRow("JPEG on its 16-pixel grid")
            << art << 0 << true << true << block16 << Outcome::Trim << QRect(16, 32, 45, 25) << true
            << QString();
        // 16 and 32 are also the nearest multiples of 8, so the result equals the row above.
        QTest::newRow("JPEG on its 8-pixel grid")
            << art << 0 << true << true << std::optional(grid(kSize, {8, 8})) << Outcome::Trim
            << QRect(16, 32, 45, 25) << true << QString();
        // Stored turned a quarter: the stored left is the upright top, and
        // the stored top the upright right, which moves out from that side
        // (39 pixels from it to 32).
        QTest::newRow("JPEG stored turned, orientation 6")
            << art << 0 << true << true << std::optional(grid({80, 100}, {16, 8}, 6))
            << Outcome::Trim << QRect(21, 32, 47, 25) << true << QString();
        // Left 5 and top 3 both move to 0, and the artwork already reaches the other two edges. A
        // cut that removes nothing is Whole and not lossless.
        QTest::newRow("JPEG whose grid reaches the edges")
            << QRect(5, 3, 95, 77) << 0 << true << true << block16 << Outcome::Whole
            << QRect(QPoint(), kSize) << false << QString();
        // The failed header does no harm, because a rectangle that is the whole image is settled
        // before the header is looked at.
        QTest::newRow("JPEG whole before any grid")
            << QRect(QPoint(), kSize) << 0 << true << true
            << std::optional<Result<Header>>(Failure(Failure::Kind::Damaged, "unread"))
            << Outcome::Whole << QRect(QPoint(), kSize) << false << QString();
        // The failure's own message becomes the plan's reason.
        QTest::newRow("JPEG header that does not read")
            << art << 0 << true << true
            << std::optional<Result<Header>>(
                   Failure(Failure::Kind::Damaged, "damaged or incomplete image"))
            << Outcome::Refused << QRect() << false << "damaged or incomplete image";
        // The artwork reaches to 61 and 57, beyond the 50 × 40 the header tells of, so the two
        // cannot belong together.
        QTest::newRow("JPEG header smaller than the image")
            << art << 0 << true << true << std::optional(grid({50, 40}, {16, 16}))
            << Outcome::Refused << QRect() << false << "the area is not inside the image";
        // The plan refuses rather than fall back on encoding again, which would go against the
        // option.
        QTest::newRow("JPEG header not handed over")
            << art << 0 << true << true << none << Outcome::Refused << QRect() << false
            << "the file’s coded blocks weren’t read";
    }

    // Plans each row without pad or shape, so the canvas has to come out as the kept rectangle
    // itself.
    void plan()
    {
        QFETCH(QRect, art);
        QFETCH(int, margin);
        QFETCH(bool, jpeg);
        QFETCH(bool, keepJpegQuality);
        QFETCH(const std::optional<Result<Header>>, header);
        QFETCH(Outcome, outcome);
        QFETCH(QRect, kept);
        QFETCH(bool, lossless);
        QFETCH(QString, reason);

        const auto profile = CropEngine::Profile::fromImage(ImageFixtures::framed(kSize, art));
        QVERIFY(profile);
        const TrimPlan::Options options{25, margin, CropEngine::Background::white(),
                                        keepJpegQuality};
        const auto type = jpeg ? FileType::jpeg() : FileType::png();
        // The header is asked for only when both hold: a JPEG and the option. A caller can tell
        // from this whether to read it before planning.
        QCOMPARE(TrimPlan::needsJpegHeader(type, options), jpeg && keepJpegQuality);
        const TrimPlan::Plan plan = TrimPlan::plan({*profile, type, 1, header}, options);
        QCOMPARE(plan.outcome, outcome);
        QCOMPARE(plan.kept, kept);
        QCOMPARE(plan.lossless, lossless);
        QCOMPARE(plan.reason, reason);
        QCOMPARE(plan.trims(), outcome == Outcome::Trim);
        // Nothing asked of the canvas: it is what is kept.
        QVERIFY(!plan.pads());
        // Where the plan keeps something, the kept rectangle fills the canvas from its top left
        // corner. The other plans are not compared.
        if (plan.keeps())
            QCOMPARE(plan.canvas, (CropEngine::Canvas{kept.size(), QPoint()}));
    }

    // What the pad and the shape place the kept rectangle on.
    void canvas_data()
    {
        QTest::addColumn<QRect>("art");
        QTest::addColumn<int>("margin");
        QTest::addColumn<TrimPlan::Pad>("pad");
        QTest::addColumn<std::optional<QSize>>("shape");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<QSize>("canvas");
        // The top left corner of the kept rectangle on the canvas, not in the image.
        QTest::addColumn<QPoint>("at");

        const QRect art(21, 37, 40, 20);
        const QRect whole(QPoint(), kSize);
        const TrimPlan::Pad none;
        const std::optional<QSize> original;
        // The second member tells percent from pixels.
        const auto pixels = [](int n) { return TrimPlan::Pad{n, false}; };
        const auto percent = [](int n) { return TrimPlan::Pad{n, true}; };
        // The pad goes on both sides: 40 + 20 by 20 + 20.
        QTest::newRow("pad 10") << art << 0 << pixels(10) << original << Outcome::Trim << art
                                << QSize(60, 40) << QPoint(10, 10);
        // 5 % of 40 is 2, used on all four sides; the height of 20 alone would have given 1.
        QTest::newRow("pad 5 % of the longer side")
            << art << 0 << percent(5) << original << Outcome::Trim << art << QSize(44, 24)
            << QPoint(2, 2);
        QTest::newRow("pad 5 % of 30 rounds 1.5 up")
            << QRect(21, 37, 30, 20) << 0 << percent(5) << original << Outcome::Trim
            << QRect(21, 37, 30, 20) << QSize(34, 24) << QPoint(2, 2);
        QTest::newRow("pad 4 % of 30 rounds 1.2 down")
            << QRect(21, 37, 30, 20) << 0 << percent(4) << original << Outcome::Trim
            << QRect(21, 37, 30, 20) << QSize(32, 22) << QPoint(1, 1);
        // The margin takes pixels of the image and so changes kept, to 50 × 30. The pad then adds
        // 10 on each side around that.
        QTest::newRow("margin first, then pad")
            << art << 5 << pixels(10) << original << Outcome::Trim << QRect(16, 32, 50, 30)
            << QSize(70, 50) << QPoint(10, 10);
        // Unlike the margin, the pad is not held within the image, so the canvas may be larger
        // than the 100 × 80 source.
        QTest::newRow("pad past the image's edges")
            << art << 0 << pixels(60) << original << Outcome::Trim << art << QSize(160, 140)
            << QPoint(60, 60);
        // A shape only adds: the longer side stays 40, and the 20 missing rows are split 10 above
        // and 10 below.
        QTest::newRow("square") << art << 0 << none << std::optional(QSize(1, 1)) << Outcome::Trim
                                << art << QSize(40, 40) << QPoint(0, 10);
        // 21 rows are missing, 10 above and 11 below.
        QTest::newRow("square, the odd row at the bottom")
            << QRect(21, 37, 40, 19) << 0 << none << std::optional(QSize(1, 1)) << Outcome::Trim
            << QRect(21, 37, 40, 19) << QSize(40, 40) << QPoint(0, 10);
        // The width of 40 asks for a height of 50, so 30 rows are added, 15 of them above.
        QTest::newRow("4:5 from a wide box")
            << art << 0 << none << std::optional(QSize(4, 5)) << Outcome::Trim << art
            << QSize(40, 50) << QPoint(0, 15);
        // 60 × 16 / 9 is 106.7, which becomes 107. Of the 87 columns added 43 go to the left and
        // 44 to the right.
        QTest::newRow("16:9 from a tall box, rounded up")
            << QRect(30, 10, 20, 60) << 0 << none << std::optional(QSize(16, 9)) << Outcome::Trim
            << QRect(30, 10, 20, 60) << QSize(107, 60) << QPoint(43, 0);
        // The pad makes 60 × 40 and the shape then 60 × 60, so the artwork lies 10 from the left
        // and 10 + 10 from the top. The other order would pad a square.
        QTest::newRow("pad, then square")
            << art << 0 << pixels(10) << std::optional(QSize(1, 1)) << Outcome::Trim << art
            << QSize(60, 60) << QPoint(10, 20);
        QTest::newRow("a box of the shape already")
            << QRect(21, 37, 30, 30) << 0 << none << std::optional(QSize(1, 1)) << Outcome::Trim
            << QRect(21, 37, 30, 30) << QSize(30, 30) << QPoint();
        // Nothing is cut away, yet the file has to change, so the outcome is Trim and not Whole.
        QTest::newRow("the whole image padded is a trim")
            << whole << 0 << pixels(4) << original << Outcome::Trim << whole << QSize(108, 88)
            << QPoint(4, 4);
        // 100 × 80 is 5:4 already, so there is neither a cut nor an addition.
        QTest::newRow("the whole image of the shape already")
            << whole << 0 << none << std::optional(QSize(5, 4)) << Outcome::Whole << whole << kSize
            << QPoint();
        QTest::newRow("the whole image made square")
            << whole << 0 << none << std::optional(QSize(1, 1)) << Outcome::Trim << whole
            << QSize(100, 100) << QPoint(0, 10);
        // Pad and shape need a kept rectangle to go around; an image without artwork does not
        // become an empty canvas.
        QTest::newRow("no artwork") << QRect() << 0 << pixels(10) << std::optional(QSize(1, 1))
                                    << Outcome::NoArtwork << QRect() << QSize() << QPoint();
        // 40 + 2 × 40000 is 80040, over the limit of 65535 that the reason must name.
        QTest::newRow("wider than any canvas")
            << art << 0 << pixels(40000) << original << Outcome::Refused << QRect() << QSize()
            << QPoint();
        // One column by 80 rows at 1000:1 would be 80000 wide, so the limit holds for the shape as
        // well as for the pad.
        QTest::newRow("a shape wider than any canvas")
            << QRect(30, 0, 1, 80) << 0 << none << std::optional(QSize(1000, 1)) << Outcome::Refused
            << QRect() << QSize() << QPoint();
    }

    // Plans a JPEG in each row and compares both the size of the canvas and the place of the kept
    // rectangle on it.
    void canvas()
    {
        QFETCH(QRect, art);
        QFETCH(int, margin);
        QFETCH(TrimPlan::Pad, pad);
        QFETCH(const std::optional<QSize>, shape);
        QFETCH(Outcome, outcome);
        QFETCH(QRect, kept);
        QFETCH(QSize, canvas);
        QFETCH(QPoint, at);

        const auto profile = CropEngine::Profile::fromImage(ImageFixtures::framed(kSize, art));
        QVERIFY(profile);
        // Keep JPEG Quality asked for too: coded blocks cannot be padded,
        // so the pad wins and no header is needed.
        TrimPlan::Options options{
            25, margin, CropEngine::Background::white(), true, 0, std::nullopt, pad, shape};
        QCOMPARE(TrimPlan::needsJpegHeader(FileType::jpeg(), options), !options.pads());
        // No header is handed over. In the plan test that alone refuses a JPEG with the option on,
        // so a Trim here shows that the canvas took precedence.
        const TrimPlan::Plan plan =
            TrimPlan::plan({*profile, FileType::jpeg(), 1, std::nullopt}, options);
        QCOMPARE(plan.outcome, outcome);
        QCOMPARE(plan.kept, kept);
        QCOMPARE(plan.canvas.size, canvas);
        QCOMPARE(plan.canvas.at, at);
        QVERIFY(!plan.lossless);
        if (outcome == Outcome::Refused)
            QVERIFY(plan.reason.contains(QStringLiteral("65535")));
    }

    // The padding is the background: white, the colour given, or the one
    // the corners agree on.
    void canvasFill_data()
    {
        QTest::addColumn<QColor>("margin");
        QTest::addColumn<CropEngine::Background>("background");
        QTest::addColumn<QRgb>("fill");
        // The fill carries its alpha in the top byte and is expected opaque.
        QTest::newRow("white") << QColor(Qt::white) << CropEngine::Background::white()
                               << QRgb(0xFFFFFFFF);
        // The background is given as 0x336699, without alpha; the fill has it added.
        QTest::newRow("a colour given")
            << QColor(0x33, 0x66, 0x99) << CropEngine::Background::colour(0x336699)
            << QRgb(0xFF336699);
        // No colour is named in this row; the plan has to find it in the margin of the image.
        QTest::newRow("auto") << QColor(0x20, 0x40, 0x10) << CropEngine::Background::automatic()
                              << QRgb(0xFF204010);
    }

    // Frames the artwork in the row's colour, and gives the profile and the options the same
    // background.
    void canvasFill()
    {
        QFETCH(QColor, margin);
        QFETCH(CropEngine::Background, background);
        QFETCH(QRgb, fill);
        const QRect art(21, 37, 40, 20);
        const auto profile =
            CropEngine::Profile::fromImage(ImageFixtures::framed(kSize, art, margin), background);
        QVERIFY(profile);
        // The pad of 3 pixels asks for a canvas, as the fill is the colour of what is added around
        // the artwork.
        const TrimPlan::Options options{25,           0,          background,  false, 0,
                                        std::nullopt, {3, false}, std::nullopt};
        const TrimPlan::Plan plan =
            TrimPlan::plan({*profile, FileType::png(), 1, std::nullopt}, options);
        // Had the coloured margin counted as artwork, kept would be the whole image.
        QCOMPARE(plan.kept, art);
        QCOMPARE(plan.canvas.fill, fill);
    }

    // Ignoring specks, the box is the level map's, grown by the margin and
    // moved to the block grid as any; without the map the plan refuses.
    void specksIgnored_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("withMap");
        QTest::addColumn<bool>("keepJpegQuality");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QRect>("kept");
        const QRect art = DustFixtures::expected(3, DustFixtures::Extra::None);
        QTest::newRow("specks") << 0 << true << false << Outcome::Trim << art;
        QTest::newRow("margin") << 4 << true << false << Outcome::Trim
                                << art.adjusted(-4, -4, 4, 4);
        // The left and top edges lie on multiples of 8, as the header's blocks ask; the right and
        // bottom, at 160 and 130, need not.
        QTest::newRow("JPEG grid") << 0 << true << true << Outcome::Trim << QRect(80, 64, 80, 66);
        QTest::newRow("margin to every edge")
            << 200 << true << false << Outcome::Whole << QRect(0, 0, 240, 200);
        // The plain box would count the specks the option is to ignore, so it is no substitute for
        // the map.
        QTest::newRow("no map") << 0 << false << false << Outcome::Refused << QRect();
    }

    // Plans the same dusty image in each row, with the level map left out where the row says so.
    void specksIgnored()
    {
        QFETCH(int, margin);
        QFETCH(bool, withMap);
        QFETCH(bool, keepJpegQuality);
        QFETCH(Outcome, outcome);
        QFETCH(QRect, kept);
        const QImage image = DustFixtures::image(3, DustFixtures::Extra::None);
        // The header is there in each row, but it matters only where Keep JPEG Quality is on.
        TrimPlan::Subject subject{*CropEngine::Profile::fromImage(image), FileType::jpeg(), 1,
                                  grid({240, 200}, {8, 8})};
        if (withMap)
            subject.levels = CropEngine::LevelMap::fromImage(image);
        TrimPlan::Options options{25, margin, CropEngine::Background::white(), keepJpegQuality};
        options.ignoreSpecks = 3;
        QVERIFY(TrimPlan::needsLevelMap(options));
        const TrimPlan::Plan plan = TrimPlan::plan(subject, options);
        QCOMPARE(plan.outcome, outcome);
        QCOMPARE(plan.kept, kept);
        // A reason goes with a refusal and with nothing else.
        QCOMPARE(plan.reason.isEmpty(), outcome != Outcome::Refused);
        // Without the option the map is not read: every speck counts.
        options.ignoreSpecks = 0;
        // The plain box has no margin and no grid in it, so only the first row can be compared
        // with it.
        if (withMap && margin == 0 && !keepJpegQuality)
            QCOMPARE(TrimPlan::plan(subject, options).kept,
                     DustFixtures::plain(3, DustFixtures::Extra::None));
    }

    // A cut in coded blocks makes a JPEG: written as another format, a JPEG
    // with Keep JPEG Quality on is cut as any image is, on its own edges.
    void writtenAs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("JPEG as JPEG") << "public.jpeg"
                                      << "public.jpeg" << true;
        QTest::newRow("JPEG as PNG") << "public.jpeg"
                                     << "public.png" << false;
        QTest::newRow("JPEG as WebP") << "public.jpeg"
                                      << "org.webmproject.webp" << false;
        // The lossless cut needs a JPEG at both ends: a PNG has no coded blocks to keep.
        QTest::newRow("PNG as JPEG") << "public.png"
                                     << "public.jpeg" << false;
    }

    // Keep JPEG Quality is on in each row, so only the pair of types decides.
    void writtenAs()
    {
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(bool, lossless);
        const QRect art(21, 37, 40, 20);
        const auto profile = CropEngine::Profile::fromImage(ImageFixtures::framed(kSize, art));
        QVERIFY(profile);
        const TrimPlan::Options options{25, 0, CropEngine::Background::white(), true};
        const FileType type = *FileType::fromIdentifier(source);
        // The identifiers are dereferenced unchecked, so a new row must use ones that FileType
        // knows.
        const FileType written = *FileType::fromIdentifier(output);
        QCOMPARE(TrimPlan::needsJpegHeader(type, options, written), lossless);
        // The header is handed over even where it is not needed, and must then leave the cut on
        // the artwork's own edges.
        const TrimPlan::Plan plan =
            TrimPlan::plan({*profile, type, 1, grid(kSize, {16, 16}), written}, options);
        QCOMPARE(plan.outcome, Outcome::Trim);
        QCOMPARE(plan.lossless, lossless);
        QCOMPARE(plan.kept, lossless ? QRect(16, 32, 45, 25) : art);
    }

    // The shared rectangle stands in for the image's own, grown where the
    // own one reaches out of it and held within the image; the block grid
    // then applies to it.
    void sharedRect_data()
    {
        QTest::addColumn<QRect>("art");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("shared");
        QTest::addColumn<bool>("inBlocks");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QRect>("kept");

        const QRect art(21, 37, 40, 20);
        // The artwork lies inside the shared rectangle, which is kept as it is even though a
        // tighter cut was possible.
        QTest::newRow("holds the artwork")
            << art << 0 << QRect(10, 10, 60, 60) << false << Outcome::Trim << QRect(10, 10, 60, 60);
        // The two unite: columns 21 to 60 from the artwork, rows 10 to 56 from both, so 40 × 47.
        QTest::newRow("grown to the artwork")
            << art << 0 << QRect(30, 10, 10, 10) << false << Outcome::Trim << QRect(21, 10, 40, 47);
        // The margin is added before the two unite: the artwork's 50 × 30 with it holds all of the
        // shared rectangle.
        QTest::newRow("grown to the margin")
            << art << 5 << QRect(30, 40, 10, 10) << false << Outcome::Trim << QRect(16, 32, 50, 30);
        // With a shared rectangle an image without artwork is cut like the others and not reported
        // as empty.
        QTest::newRow("kept with no artwork") << QRect() << 0 << QRect(10, 10, 60, 60) << false
                                              << Outcome::Trim << QRect(10, 10, 60, 60);
        // Columns -5 to 194 are held to 0 to 99, and rows 30 to 49 grow down to the artwork's last
        // row, 56.
        QTest::newRow("held within the image") << art << 0 << QRect(-5, 30, 200, 20) << false
                                               << Outcome::Trim << QRect(0, 30, 100, 27);
        QTest::newRow("the whole image") << art << 0 << QRect(QPoint(), kSize) << false
                                         << Outcome::Whole << QRect(QPoint(), kSize);
        // Held within the image nothing of the shared rectangle is left, and there is no artwork
        // to stand in for it.
        QTest::newRow("outside the image, no artwork")
            << QRect() << 0 << QRect(200, 200, 5, 5) << false << Outcome::NoArtwork << QRect();
        // The grid comes last: 19 moves to 16 and 33 to 32, while the right and bottom edges stay
        // at 69 and 63.
        QTest::newRow("on the block grid")
            << art << 0 << QRect(19, 33, 50, 30) << true << Outcome::Trim << QRect(16, 32, 53, 31);
    }

    // Uses a JPEG only for the rows in blocks; the others are PNGs, for which the header makes no
    // difference.
    void sharedRect()
    {
        QFETCH(QRect, art);
        QFETCH(int, margin);
        QFETCH(QRect, shared);
        QFETCH(bool, inBlocks);
        QFETCH(Outcome, outcome);
        QFETCH(QRect, kept);

        const auto profile = CropEngine::Profile::fromImage(ImageFixtures::framed(kSize, art));
        QVERIFY(profile);
        TrimPlan::Options options{25, margin, CropEngine::Background::white(), inBlocks};
        options.shared = shared;
        const auto type = inBlocks ? FileType::jpeg() : FileType::png();
        const TrimPlan::Plan plan =
            TrimPlan::plan({*profile, type, 1, grid(kSize, {16, 16})}, options);
        QCOMPARE(plan.outcome, outcome);
        QCOMPARE(plan.kept, kept);
        QCOMPARE(plan.lossless, inBlocks);
    }

    // Images of a size unite their own rectangles; one without artwork
    // counts, adding none.
    void sharedRectsBySize()
    {
        TrimPlan::SharedRects rects;
        rects.add(kSize, QRect(10, 10, 20, 20));
        rects.add({50, 50}, QRect(1, 1, 2, 2));
        rects.add(kSize, std::nullopt);
        rects.add(kSize, QRect(40, 5, 10, 10));
        rects.add({60, 60}, std::nullopt);
        // Columns 10 to 29 and 40 to 49 unite to 10 to 49, rows 10 to 29 and 5 to 14 to 5 to 29.
        // The rectangle of the 50 × 50 image stays out of it.
        QCOMPARE(rects.rectOf(kSize), std::optional(QRect(10, 5, 40, 25)));
        QCOMPARE(rects.imagesOf(kSize), 3);
        QCOMPARE(rects.rectOf({50, 50}), std::optional(QRect(1, 1, 2, 2)));
        // A size without artwork and a size never added both give no rectangle; only the count
        // tells them apart.
        QCOMPARE(rects.rectOf({60, 60}), std::nullopt);
        QCOMPARE(rects.imagesOf({60, 60}), 1);
        QCOMPARE(rects.rectOf({70, 70}), std::nullopt);
        QCOMPARE(rects.imagesOf({70, 70}), 0);
    }

    // Through plan(), on a 100 × 100 image whose art is 50 rows high: each
    // column of art kept is half a percent of the image.
    void flag_data()
    {
        QTest::addColumn<QRect>("art");
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<int>>("removed");
        QTest::addColumn<std::optional<Flag>>("flag");

        const auto tooMuch = [](int percent) {
            return std::optional(Flag{Flag::Reason::RemovesTooMuch, percent});
        };
        const int limit = TrimPlan::kFlagRemovedPercent;
        const std::optional<Flag> none;
        // 42 × 50 keeps 2100 of 10000 pixels, so 79 % is removed.
        QTest::newRow("79 %") << QRect(10, 10, 42, 50) << limit << std::optional(79) << none;
        // A share equal to the limit is not flagged; it has to be above it.
        QTest::newRow("80 %") << QRect(10, 10, 40, 50) << limit << std::optional(80) << none;
        QTest::newRow("80.4 % shows as 80 %")
            << QRect(10, 10, 40, 49) << limit << std::optional(80) << none;
        // 1950 pixels kept is 80.5 % removed. The rounded share is what is compared, so the number
        // shown and the flag cannot disagree.
        QTest::newRow("80.5 % shows as 81 %")
            << QRect(10, 10, 39, 50) << limit << std::optional(81) << tooMuch(81);
        QTest::newRow("81 %") << QRect(10, 10, 38, 50) << limit << std::optional(81) << tooMuch(81);
        QTest::newRow("93 %") << QRect(10, 10, 14, 50) << limit << std::optional(93) << tooMuch(93);
        QTest::newRow("93 % within a limit of 95")
            << QRect(10, 10, 14, 50) << 95 << std::optional(93) << none;
        // 99.99 % removed rounds to 100, although a pixel is kept.
        QTest::newRow("one pixel kept")
            << QRect(10, 10, 1, 1) << limit << std::optional(100) << tooMuch(100);
        // There is no share to give here, yet the image is flagged, for a reason of its own.
        QTest::newRow("no artwork") << QRect() << limit << std::optional<int>()
                                    << std::optional(Flag{Flag::Reason::NoArtwork, 0});
        QTest::newRow("nothing to trim")
            << QRect(0, 0, 100, 100) << limit << std::optional(0) << none;
    }

    // Takes the share and the flag from the same plan, so each row checks the two together.
    void flag()
    {
        QFETCH(QRect, art);
        QFETCH(int, limit);
        QFETCH(const std::optional<int>, removed);
        QFETCH(const std::optional<Flag>, flag);

        const QSize size(100, 100);
        const auto profile = CropEngine::Profile::fromImage(ImageFixtures::framed(size, art));
        QVERIFY(profile);
        // The default options must leave the artwork's box as it is, since the expected shares are
        // worked out from the art alone.
        const TrimPlan::Plan plan =
            TrimPlan::plan({*profile, FileType::png(), 1, std::nullopt}, {});
        QCOMPARE(TrimPlan::removedShare(plan, size), removed);
        QCOMPARE(TrimPlan::flag(plan, size, limit), flag);
    }

    // A cut that cannot be made keeps nothing to measure: its reason is
    // shown instead of a flag.
    void refusedPlansAreNotFlagged()
    {
        // Put together by hand, as the outcome alone has to rule out both the share and the flag.
        TrimPlan::Plan refused;
        refused.outcome = Outcome::Refused;
        refused.reason = QStringLiteral("the file’s coded blocks weren’t read");
        QCOMPARE(TrimPlan::removedShare(refused, kSize), std::nullopt);
        QCOMPARE(TrimPlan::flag(refused, kSize), std::nullopt);
    }
};

// Adds the class to the runner's list before main starts. The include below brings in moc's code,
// which a Q_OBJECT class defined in a source file needs.
TRIMLET_TEST(TrimPlanTest)
#include "TrimPlanTest.moc"
