// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"
#include "engine/CropEngine.h"
#include "RandomArtwork.h"
#include "ReferenceScan.h"
#include "TestRunner.h"
#include "ToleranceLevels.h"

#include <cmath>
#include <QRandomGenerator>
#include <QTest>
#include <vector>

namespace {

constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Paints the areas in ink over the background, as tightly packed RGBA rows. Areas may overlap, and
// an empty list leaves plain background. The colours are stored as given, so they must be
// premultiplied already.
Pixels filled(int width, int height, Rgba background, const QList<QRect>& areas, Rgba ink)
{
    // Multiplied as size_t, so the byte count is not computed in int.
    Pixels pixels(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool inside = false;
            for (const QRect& area : areas)
                inside = inside || area.contains(x, y);
            const Rgba& colour = inside ? ink : background;
            std::copy(colour.begin(), colour.end(), pixels.begin() + (y * width + x) * 4);
        }
    }
    return pixels;
}

struct NamedKernel
{
    const char* name;
    CropEngine::ArtworkScan::Kernel kernel;
};

// Border colours for the colour scans: grey in the middle, the extremes, a
// colour whose channels lie near both ends, and one just off white.
const QList<QRgb>& borders()
{
    // The scan for a colour has to look above and below each channel. Near 0 or 255 one of those
    // limits falls outside the range of a byte, where wrapping around would give wrong answers.
    static const QList<QRgb> all{qRgb(128, 128, 128), qRgb(0, 0, 0), qRgb(10, 200, 250),
                                 qRgb(250, 251, 252)};
    return all;
}

// The colour's own alpha is dropped and the pixel made opaque.
Rgba bytesOf(QRgb colour)
{
    return {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qBlue(colour)),
            255};
}

// Lists the kernels this machine can run, so that each is tested directly and not just the one
// contentRect() would use.
std::vector<NamedKernel> kernels()
{
    using namespace CropEngine::ArtworkScan;
    std::vector<NamedKernel> all{{"plain", plainKernel()}};
#if defined(__x86_64__)
    // SSE2 belongs to the base instruction set of x86-64 and needs no test, while running AVX2
    // code on a processor without it would end in an illegal instruction.
    all.push_back({"sse2", sse2Kernel()});
    if (__builtin_cpu_supports("avx2"))
        all.push_back({"avx2", avx2Kernel()});
#endif
    return all;
}

// Where a kernel's rectangle differs from expected, worded, or an empty text.
QString kernelMismatch(const Pixels& pixels, int width, int height, double tolerance, QRgb border,
                       const QString& expected)
{
    // Stops at the first kernel that disagrees. Rectangles are compared by their description, so
    // "none" is covered like any other result.
    for (const NamedKernel& k : kernels()) {
        const QString actual = describe(CropEngine::ArtworkScan::contentRect(
            k.kernel, pixels, width, height, tolerance, border));
        if (actual != expected)
            return QStringLiteral("%1 kernel, #%2, tolerance %3: %4, not %5")
                .arg(QLatin1String(k.name))
                .arg(border & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                .arg(tolerance)
                .arg(actual, expected);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Rgba)

class ContentRectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutoffs_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("white");
        // The values follow 2.54 x tolerance for alpha and 255 - 1.15 x tolerance for white, both
        // rounded down. At 75 that is 190.5 and 168.75, giving 190 and 168.
        QTest::newRow("0.5") << 0.5 << 1 << 254;
        QTest::newRow("1") << 1.0 << 2 << 253;
        QTest::newRow("10") << 10.0 << 25 << 243;
        QTest::newRow("25") << 25.0 << 63 << 226;
        QTest::newRow("50") << 50.0 << 127 << 197;
        QTest::newRow("75") << 75.0 << 190 << 168;
        QTest::newRow("100") << 100.0 << 254 << 140;
        // Above 100 the cut-offs stay where they are at 100, so opaque black never turns into
        // background.
        QTest::newRow("150") << 150.0 << 254 << 140;
        QTest::newRow("0") << 0.0 << 0 << 255;
        QTest::newRow("-5") << -5.0 << 0 << 255;
        // Comparisons with NaN are false, so a plain clamp could let it through; it has to act
        // like 0.
        QTest::newRow("NaN") << std::nan("") << 0 << 255;
        QTest::newRow("infinity") << double(INFINITY) << 254 << 140;
    }

    void cutoffs()
    {
        QFETCH(double, tolerance);
        QFETCH(int, alpha);
        QFETCH(int, white);
        const CropEngine::Cutoffs c = CropEngine::cutoffsFor(tolerance);
        // An alpha up to and including this value counts as background; for white it is the lowest
        // channel value that still does.
        QCOMPARE(int(c.alpha), alpha);
        QCOMPARE(int(c.white), white);
    }

    void bounds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Rgba>("background");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<Rgba>("ink");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("expected");

        const QList<QRect> none;
        // Covers the whole of a 1x1 image, so in these rows the ink alone decides and the
        // background is never seen.
        const QList<QRect> onePixel{{0, 0, 1, 1}};
        // A tolerance of 0 or less keeps the full image. The cut-offs alone would not do that, as
        // alpha 0 is not above a cut-off of 0.
        QTest::newRow("tolerance 0, transparent")
            << 4 << 3 << kTransparent << none << kBlack << 0.0 << "0,0 4x3";
        QTest::newRow("tolerance -5, white")
            << 4 << 3 << kWhite << none << kBlack << -5.0 << "0,0 4x3";
        QTest::newRow("tolerance NaN, transparent")
            << 4 << 3 << kTransparent << none << kBlack << std::nan("") << "0,0 4x3";
        QTest::newRow("transparent at 25")
            << 4 << 3 << kTransparent << none << kBlack << 25.0 << "none";
        QTest::newRow("white at 0.5") << 4 << 3 << kWhite << none << kBlack << 0.5 << "none";
        QTest::newRow("white at 150") << 4 << 3 << kWhite << none << kBlack << 150.0 << "none";
        QTest::newRow("150: alpha 254 is background")
            << 1 << 1 << kTransparent << onePixel << Rgba{0, 0, 0, 254} << 150.0 << "none";
        QTest::newRow("150: 140,140,140 is background")
            << 1 << 1 << kTransparent << onePixel << Rgba{140, 140, 140, 255} << 150.0 << "none";
        // One channel below the cut-off of 140 is enough to make a pixel artwork, however bright
        // the others are.
        QTest::newRow("150: 255,139,255 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{255, 139, 255, 255} << 150.0 << "0,0 1x1";
        QTest::newRow("100: 255,139,255 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{255, 139, 255, 255} << 100.0 << "0,0 1x1";
        QTest::newRow("25: alpha 63 is background")
            << 1 << 1 << kTransparent << onePixel << Rgba{0, 0, 0, 63} << 25.0 << "none";
        // The pair of 63 and 64 pins the cut-off at 25 from both sides: 63 is still background,
        // one more is not.
        QTest::newRow("25: alpha 64 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{0, 0, 0, 64} << 25.0 << "0,0 1x1";
        QTest::newRow("25: 226,226,226 is background")
            << 1 << 1 << kTransparent << onePixel << Rgba{226, 226, 226, 255} << 25.0 << "none";
        QTest::newRow("25: 226,226,225 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{226, 226, 225, 255} << 25.0 << "0,0 1x1";
        // White at half alpha is stored as 128 in each channel. Its alpha is above 63 and its
        // channels are below 226, so neither rule makes it background.
        QTest::newRow("25: half-transparent white is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{128, 128, 128, 128} << 25.0 << "0,0 1x1";
        QTest::newRow("one black pixel at 3,5")
            << 10 << 8 << kTransparent << QList<QRect>{{3, 5, 1, 1}} << kBlack << 25.0 << "3,5 1x1";
        // Each of the four pixels touches a different edge: left, right, top and bottom. Missing
        // any one of them would shrink the box.
        QTest::newRow("artwork touching every edge")
            << 9 << 7 << kWhite
            << QList<QRect>{{0, 3, 1, 1}, {8, 1, 1, 1}, {4, 0, 1, 1}, {2, 6, 1, 1}} << kBlack
            << 25.0 << "0,0 9x7";
        QTest::newRow("columns 10 to 89, every row")
            << 100 << 50 << kTransparent << QList<QRect>{{10, 0, 80, 50}} << kBlack << 25.0
            << "10,0 80x50";
        // Neither speck holds the top left corner of the box: the left edge comes from one and the
        // top from the other. Columns 5 to 60 make 56, rows 4 to 20 make 17.
        QTest::newRow("two specks span the box")
            << 70 << 30 << kWhite << QList<QRect>{{60, 4, 1, 1}, {5, 20, 1, 1}} << kBlack << 25.0
            << "5,4 56x17";
    }

    void bounds()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Rgba, background);
        QFETCH(QList<QRect>, areas);
        QFETCH(Rgba, ink);
        QFETCH(double, tolerance);
        QFETCH(QString, expected);
        const Pixels pixels = filled(width, height, background, areas, ink);
        QCOMPARE(describe(CropEngine::contentRect(pixels, width, height, tolerance)), expected);
        // The reference is held to the same written-out results, because the random tests below
        // trust it as their measure.
        QCOMPARE(describe(referenceContentRect(pixels, width, height, tolerance)), expected);
    }

    void tooFewBytesGiveNone()
    {
        // One byte short of the 48 that 4 x 3 pixels take, so a scan that went ahead would read
        // past the end.
        const Pixels pixels(4 * 3 * 4 - 1, 0);
        QCOMPARE(describe(CropEngine::contentRect(pixels, 4, 3, 25)), QStringLiteral("none"));
        // An image of 0 x 0 needs no bytes, so a check of the length alone would accept it.
        QCOMPARE(describe(CropEngine::contentRect({}, 0, 0, 25)), QStringLiteral("none"));
        QCOMPARE(describe(CropEngine::contentRect({}, -2, -3, 25)), QStringLiteral("none"));
    }

    void matchesReference_data() { addRandomImageTable(); }

    void matchesReference()
    {
        // Not const, since next() draws from the row's random numbers and gives a new image with
        // each call.
        RandomImageRow row = fetchRandomImageRow();
        const int width = row.width;
        const int height = row.height;
        // Beyond the round values, the list has 0 and 150 for the two ends of the range and
        // fractions that fall between them.
        for (const double tolerance :
             {0.0, 0.5, 1.0, 10.0, 25.0, 50.0, 75.0, 100.0, 150.0, 3.7, 99.9}) {
            const Pixels pixels = row.next(CropEngine::cutoffsFor(tolerance));
            const QString expected =
                describe(referenceContentRect(pixels, width, height, tolerance));
            QCOMPARE(describe(CropEngine::contentRect(pixels, width, height, tolerance)), expected);
            // The kernels take a border colour, and opaque white stands for the plain white scan.
            // They must agree with the same reference as the public function.
            const QString mismatch =
                kernelMismatch(pixels, width, height, tolerance, 0xFFFFFFFF, expected);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }

    void colourMatchesReference_data() { addRandomImageTable(); }

    void colourMatchesReference()
    {
        RandomImageRow row = fetchRandomImageRow();
        const int width = row.width;
        const int height = row.height;
        // Four borders at nine tolerances make 36 images for each row of the table.
        for (const QRgb border : borders()) {
            for (const double tolerance : {0.0, 0.5, 1.0, 10.0, 25.0, 50.0, 100.0, 150.0, 3.7}) {
                // The border goes into the generator as well, so that the image is built around
                // the colour being scanned for.
                const Pixels pixels = row.next(CropEngine::cutoffsFor(tolerance), bytesOf(border));
                const QString expected =
                    describe(referenceContentRect(pixels, width, height, tolerance, border));
                QCOMPARE(
                    describe(CropEngine::contentRect(pixels, width, height, tolerance, border)),
                    expected);
                const QString mismatch =
                    kernelMismatch(pixels, width, height, tolerance, border, expected);
                QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            }
        }
    }

    // The distance from white, on the scale of white's cut-off, draws the
    // line where the white cut-off always has.
    void whiteIsTheColourRuleAtWhite_data() { addRandomImageTable(); }

    void whiteIsTheColourRuleAtWhite()
    {
        RandomImageRow row = fetchRandomImageRow();
        const int width = row.width;
        const int height = row.height;
        const auto& starts = CropEngine::ToleranceLevels::table().starts;
        for (int n = 0; n < 12; ++n) {
            // Takes twelve tolerances at random from the start values in the level table, rather
            // than from a fixed list.
            const double tolerance = starts[row.random.bounded(int(starts.size()))];
            const Pixels pixels = row.next(CropEngine::cutoffsFor(tolerance));
            const auto expected = referenceContentRect(pixels, width, height, tolerance);
            // First the two forms of the reference have to agree with each other; only then does
            // the loop below hold the real scan to them.
            QCOMPARE(describe(referenceContentRect(pixels, width, height, tolerance, 0xFFFFFFFF)),
                     describe(expected));
            // The image borrows the vector's memory, so the pixels have to stay alive and
            // unchanged until the comparisons are done.
            const QImage image(pixels.data(), width, height, width * 4,
                               QImage::Format_RGBA8888_Premultiplied);
            const auto buffer = CropEngine::Buffer::fromImage(image);
            QVERIFY(buffer);
            // White by name and white given as a colour may be handled differently inside, but
            // must find the same rectangle.
            for (const auto background :
                 {CropEngine::Background::white(), CropEngine::Background::colour(0xFFFFFF)})
                QCOMPARE(describe(CropEngine::contentRect(*buffer, tolerance, background)),
                         describe(expected));
        }
    }

    // Long runs, so every kernel's block loop sees artwork at each offset of
    // a block, from the front and from the back; for a colour, artwork on
    // either side of it.
    void findsArtworkAtEveryBlockOffset()
    {
        // An odd width is no multiple of any power-of-two block, so the last columns fall to
        // whatever handles the remainder of a row.
        constexpr int kWidth = 301;
        constexpr int kHeight = 3;
        const Rgba grey{128, 128, 128, 255};
        const struct
        {
            Rgba background;
            Rgba ink;
            // At tolerance 25 a channel may differ by 29. Black lies 128 below the grey in all
            // channels, while the last ink lies 72 above it in green alone, so each direction is
            // tested by itself.
            QRgb border;
        } cases[] = {{kWhite, kBlack, 0xFFFFFFFF},
                     {grey, kBlack, qRgb(128, 128, 128)},
                     {grey, Rgba{128, 200, 128, 255}, qRgb(128, 128, 128)}};
        for (const auto& c : cases) {
            for (int x = 0; x < kWidth; ++x) {
                // The artwork sits in the middle one of three rows, so an empty row has to be
                // skipped above and below it.
                Pixels pixels = filled(kWidth, kHeight, c.background, {{x, 1, 1, 1}}, c.ink);
                const QString expected = QStringLiteral("%1,1 1x1").arg(x);
                for (const NamedKernel& k : kernels()) {
                    const QString actual = describe(CropEngine::ArtworkScan::contentRect(
                        k.kernel, pixels, kWidth, kHeight, 25, c.border));
                    QVERIFY2(actual == expected,
                             qPrintable(QStringLiteral("%1 kernel, x %2, ink %3: %4")
                                            .arg(QLatin1String(k.name))
                                            .arg(x)
                                            .arg(c.ink[1])
                                            .arg(actual)));
                }
            }
        }
    }

    void borderColourFromCorners_data()
    {
        QTest::addColumn<QList<QRgb>>("corners"); // top left, top right, bottom left, bottom right
        QTest::addColumn<int>("cornerAlpha");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QRgb>("expected");
        const QRgb white = 0xFFFFFFFF;
        const QList<QRgb> grey(4, qRgb(90, 100, 110));
        // At 25 the distance is 29, at 10 it is 12.
        const QList<QRgb> spread29{qRgb(80, 100, 110), qRgb(109, 100, 110), qRgb(90, 100, 110),
                                   qRgb(90, 100, 110)};
        // The reds run from 80 to 110, one step wider than in the list above. Their mean is 92.5,
        // which rounds up to 93, while the 92.25 of the other list rounds down to 92.
        const QList<QRgb> spread30{qRgb(80, 100, 110), qRgb(110, 100, 110), qRgb(90, 100, 110),
                                   qRgb(90, 100, 110)};
        QTest::newRow("alike") << grey << 255 << 25.0 << qRgb(90, 100, 110);
        QTest::newRow("alike at 0") << grey << 255 << 0.0 << qRgb(90, 100, 110);
        // The tolerance is positive but so small that the allowed distance is 0, which equal
        // corners still meet.
        QTest::newRow("alike, barely seen") << grey << 255 << 1e-300 << qRgb(90, 100, 110);
        QTest::newRow("29 apart at 25: the rounded mean")
            << spread29 << 255 << 25.0 << qRgb(92, 100, 110);
        // The corners are 29 apart and only 12 is allowed at 10, so no common colour is found and
        // white is the answer.
        QTest::newRow("29 apart at 10") << spread29 << 255 << 10.0 << white;
        QTest::newRow("30 apart at 25") << spread30 << 255 << 25.0 << white;
        QTest::newRow("30 apart at 26") << spread30 << 255 << 26.0 << qRgb(93, 100, 110);
        // The limit holds for each channel by itself: blue differs by 200 where 115 is allowed,
        // and equal red and green don't make up for it.
        QTest::newRow("apart in blue only")
            << QList<QRgb>{qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 200)} << 255
            << 100.0 << white;
        // A corner has to be fully opaque. At alpha 254 the colour is almost unchanged, yet the
        // result falls back to white.
        QTest::newRow("translucent corner") << grey << 254 << 25.0 << white;
        QTest::newRow("transparent corner") << grey << 0 << 25.0 << white;
        QTest::newRow("white corners") << QList<QRgb>(4, white) << 255 << 25.0 << white;
    }

    void borderColourFromCorners()
    {
        QFETCH(QList<QRgb>, corners);
        QFETCH(int, cornerAlpha);
        QFETCH(double, tolerance);
        QFETCH(QRgb, expected);
        constexpr int kWidth = 5;
        constexpr int kHeight = 4;
        // Everything but the corners is black, so a result that took in other pixels would come
        // out too dark.
        Pixels pixels = filled(kWidth, kHeight, kBlack, {}, kBlack);
        // The indices are 0, 4, 15 and 19. With unequal sides, mixing up width and height would
        // pick a wrong pixel.
        const int at[4] = {0, kWidth - 1, (kHeight - 1) * kWidth, kHeight * kWidth - 1};
        for (int k = 0; k < 4; ++k) {
            // The last corner takes the alpha, premultiplied as the buffer holds it.
            const int alpha = k == 3 ? cornerAlpha : 255;
            Rgba pixel = bytesOf(corners[k]);
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = std::uint8_t(pixel[channel] * alpha / 255);
            pixel[3] = std::uint8_t(alpha);
            std::copy(pixel.begin(), pixel.end(), pixels.begin() + at[k] * 4);
        }
        const QImage image(pixels.data(), kWidth, kHeight, kWidth * 4,
                           QImage::Format_RGBA8888_Premultiplied);
        const auto buffer = CropEngine::Buffer::fromImage(image);
        QVERIFY(buffer);
        const auto automatic = CropEngine::Background::automatic();
        QCOMPARE(CropEngine::borderColour(*buffer, automatic, tolerance), expected);
        // A profile is built without a tolerance and asked for one afterwards, and has to give the
        // same answer as the direct scan of the buffer.
        QCOMPARE(CropEngine::Profile::fromImage(image, automatic)->borderColour(tolerance),
                 expected);
        // The others ignore the corners.
        QCOMPARE(CropEngine::borderColour(*buffer, CropEngine::Background::white(), tolerance),
                 0xFFFFFFFF);
        // The colour is given without alpha and comes back opaque.
        QCOMPARE(
            CropEngine::borderColour(*buffer, CropEngine::Background::colour(0x123456), tolerance),
            0xFF123456);
    }

    void colourFromHex_data()
    {
        QTest::addColumn<QString>("text");
        // 0 is free to mean none because an accepted colour has an alpha of 0xFF; even black is
        // 0xFF000000.
        QTest::addColumn<QRgb>("expected"); // 0 for none
        QTest::newRow("lower case") << "#1a2b3c" << 0xFF1A2B3Cu;
        QTest::newRow("upper case") << "#FFEE00" << 0xFFFFEE00u;
        QTest::newRow("black") << "#000000" << 0xFF000000u;
        // The suffix matters: a plain 0 is an int, and QTest demands the exact type of the column,
        // which is unsigned.
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("no hash") << "1a2b3c" << 0u;
        // QColor would understand this form, the one with alpha and the colour name. The parser
        // here is stricter and takes a hash with exactly six hex digits.
        QTest::newRow("short form") << "#abc" << 0u;
        QTest::newRow("with alpha") << "#801a2b3c" << 0u;
        QTest::newRow("not hex") << "#1a2b3g" << 0u;
        QTest::newRow("space") << " #1a2b3c" << 0u;
        QTest::newRow("a name") << "white" << 0u;
    }

    void colourFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, expected);
        const auto background = CropEngine::Background::fromHex(text);
        // Checked before the value is used, so a text wrongly refused fails here instead of
        // skipping the block below unnoticed.
        QCOMPARE(background.has_value(), expected != 0);
        if (background) {
            QCOMPARE(background->kind(), CropEngine::Background::Kind::Colour);
            QCOMPARE(background->colour(), expected);
        }
    }
};

TRIMLET_TEST(ContentRectTest)
#include "ContentRectTest.moc"
