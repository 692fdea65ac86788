#include "ArtworkScan.h"
#include "CropEngine.h"
#include "ReferenceScan.h"
#include "TestRunner.h"

#include <cmath>
#include <QRandomGenerator>
#include <QTest>
#include <vector>

namespace {

using Rgba = std::array<std::uint8_t, 4>;
using Pixels = std::vector<std::uint8_t>;

constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

Pixels filled(int width, int height, Rgba background, const QList<QRect>& areas, Rgba ink)
{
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

QString describe(const std::optional<QRectF>& rect)
{
    if (!rect)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}

struct NamedKernel
{
    const char* name;
    CropEngine::ArtworkScan::Kernel kernel;
};

std::vector<NamedKernel> kernels()
{
    using namespace CropEngine::ArtworkScan;
    std::vector<NamedKernel> all{{"plain", plainKernel()}};
#if defined(__x86_64__)
    all.push_back({"sse2", sse2Kernel()});
    if (__builtin_cpu_supports("avx2"))
        all.push_back({"avx2", avx2Kernel()});
#endif
    return all;
}

// Where the random table puts its artwork.
enum class Placement {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    TopEdge,
    BottomEdge,
    LeftEdge,
    RightEdge,
    Inside,
    Several,
    Nothing,
    SparseBytes, // background noise with a few pixels of random bytes
    RandomBytes, // every byte random
};

std::uint8_t between(QRandomGenerator& random, int low, int high)
{
    return std::uint8_t(random.bounded(low, high + 1));
}

// Background pixels just inside the cut-offs: barely too transparent, or
// barely white enough, with random other bytes (not premultiplied).
Rgba backgroundNear(QRandomGenerator& random, CropEngine::Cutoffs c)
{
    if (random.bounded(2) == 0)
        return {between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
                between(random, std::max(0, c.alpha - 2), c.alpha)};
    return {between(random, c.white, std::min(255, c.white + 2)), between(random, c.white, 255),
            between(random, c.white, 255), between(random, 0, 255)};
}

// Artwork pixels just outside the cut-offs.
Rgba artworkNear(QRandomGenerator& random, CropEngine::Cutoffs c)
{
    Rgba pixel{between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
               between(random, c.alpha + 1, std::min(255, c.alpha + 3))};
    pixel[random.bounded(3)] = between(random, std::max(0, c.white - 3), c.white - 1);
    return pixel;
}

QPoint pointFor(Placement placement, QRandomGenerator& random, int width, int height)
{
    const int x = int(random.bounded(width));
    const int y = int(random.bounded(height));
    switch (placement) {
    case Placement::TopLeft:
        return {0, 0};
    case Placement::TopRight:
        return {width - 1, 0};
    case Placement::BottomLeft:
        return {0, height - 1};
    case Placement::BottomRight:
        return {width - 1, height - 1};
    case Placement::TopEdge:
        return {x, 0};
    case Placement::BottomEdge:
        return {x, height - 1};
    case Placement::LeftEdge:
        return {0, y};
    case Placement::RightEdge:
        return {width - 1, y};
    default:
        return {width > 2 ? 1 + int(random.bounded(width - 2)) : x,
                height > 2 ? 1 + int(random.bounded(height - 2)) : y};
    }
}

Pixels randomImage(Placement placement, QRandomGenerator& random, int width, int height,
                   CropEngine::Cutoffs c)
{
    Pixels pixels(std::size_t(width) * std::size_t(height) * 4);
    const auto put = [&](std::int64_t index, Rgba pixel) {
        std::copy(pixel.begin(), pixel.end(), pixels.begin() + index * 4);
    };
    for (std::int64_t i = 0; i < std::int64_t(width) * height; ++i) {
        if (placement == Placement::RandomBytes ||
            (placement == Placement::SparseBytes && random.bounded(100) == 0))
            put(i, {between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
                    between(random, 0, 255)});
        else
            put(i, backgroundNear(random, c));
    }
    if (placement == Placement::Nothing || placement == Placement::SparseBytes ||
        placement == Placement::RandomBytes)
        return pixels;
    const int count = placement == Placement::Several ? 2 + int(random.bounded(5)) : 1;
    for (int n = 0; n < count; ++n) {
        const QPoint at = pointFor(placement, random, width, height);
        put(std::int64_t(at.y()) * width + at.x(), artworkNear(random, c));
    }
    return pixels;
}

} // namespace

Q_DECLARE_METATYPE(Placement)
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
        QTest::newRow("0.5") << 0.5 << 1 << 254;
        QTest::newRow("1") << 1.0 << 2 << 253;
        QTest::newRow("10") << 10.0 << 25 << 243;
        QTest::newRow("25") << 25.0 << 63 << 226;
        QTest::newRow("50") << 50.0 << 127 << 197;
        QTest::newRow("75") << 75.0 << 190 << 168;
        QTest::newRow("100") << 100.0 << 254 << 140;
        QTest::newRow("150") << 150.0 << 254 << 140;
        QTest::newRow("0") << 0.0 << 0 << 255;
        QTest::newRow("-5") << -5.0 << 0 << 255;
        QTest::newRow("NaN") << std::nan("") << 0 << 255;
        QTest::newRow("infinity") << double(INFINITY) << 254 << 140;
    }

    void cutoffs()
    {
        QFETCH(double, tolerance);
        QFETCH(int, alpha);
        QFETCH(int, white);
        const CropEngine::Cutoffs c = CropEngine::cutoffsFor(tolerance);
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
        const QList<QRect> onePixel{{0, 0, 1, 1}};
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
        QTest::newRow("150: 255,139,255 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{255, 139, 255, 255} << 150.0 << "0,0 1x1";
        QTest::newRow("100: 255,139,255 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{255, 139, 255, 255} << 100.0 << "0,0 1x1";
        QTest::newRow("25: alpha 63 is background")
            << 1 << 1 << kTransparent << onePixel << Rgba{0, 0, 0, 63} << 25.0 << "none";
        QTest::newRow("25: alpha 64 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{0, 0, 0, 64} << 25.0 << "0,0 1x1";
        QTest::newRow("25: 226,226,226 is background")
            << 1 << 1 << kTransparent << onePixel << Rgba{226, 226, 226, 255} << 25.0 << "none";
        QTest::newRow("25: 226,226,225 is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{226, 226, 225, 255} << 25.0 << "0,0 1x1";
        QTest::newRow("25: half-transparent white is artwork")
            << 1 << 1 << kTransparent << onePixel << Rgba{128, 128, 128, 128} << 25.0 << "0,0 1x1";
        QTest::newRow("one black pixel at 3,5")
            << 10 << 8 << kTransparent << QList<QRect>{{3, 5, 1, 1}} << kBlack << 25.0 << "3,5 1x1";
        QTest::newRow("artwork touching every edge")
            << 9 << 7 << kWhite
            << QList<QRect>{{0, 3, 1, 1}, {8, 1, 1, 1}, {4, 0, 1, 1}, {2, 6, 1, 1}} << kBlack
            << 25.0 << "0,0 9x7";
        QTest::newRow("columns 10 to 89, every row")
            << 100 << 50 << kTransparent << QList<QRect>{{10, 0, 80, 50}} << kBlack << 25.0
            << "10,0 80x50";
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
        QCOMPARE(describe(referenceContentRect(pixels, width, height, tolerance)), expected);
    }

    void tooFewBytesGiveNone()
    {
        const Pixels pixels(4 * 3 * 4 - 1, 0);
        QCOMPARE(describe(CropEngine::contentRect(pixels, 4, 3, 25)), QStringLiteral("none"));
        QCOMPARE(describe(CropEngine::contentRect({}, 0, 0, 25)), QStringLiteral("none"));
        QCOMPARE(describe(CropEngine::contentRect({}, -2, -3, 25)), QStringLiteral("none"));
    }

    void matchesReference_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<Placement>("placement");
        QTest::addColumn<quint32>("seed");

        const struct
        {
            Placement placement;
            const char* name;
        } placements[] = {
            {Placement::TopLeft, "top left"},
            {Placement::TopRight, "top right"},
            {Placement::BottomLeft, "bottom left"},
            {Placement::BottomRight, "bottom right"},
            {Placement::TopEdge, "top edge"},
            {Placement::BottomEdge, "bottom edge"},
            {Placement::LeftEdge, "left edge"},
            {Placement::RightEdge, "right edge"},
            {Placement::Inside, "inside"},
            {Placement::Several, "several"},
            {Placement::Nothing, "nothing"},
            {Placement::SparseBytes, "sparse bytes"},
            {Placement::RandomBytes, "random bytes"},
        };
        quint32 seed = 1;
        for (const int width : {1, 2, 3, 7, 8, 15, 17, 31, 33, 63, 65, 127}) {
            for (const int height : {1, 2, 3, 5, 8, 17, 40}) {
                for (const auto& p : placements) {
                    QTest::addRow("%dx%d %s", width, height, p.name)
                        << width << height << p.placement << seed++;
                }
            }
        }
    }

    void matchesReference()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Placement, placement);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        for (const double tolerance :
             {0.0, 0.5, 1.0, 10.0, 25.0, 50.0, 75.0, 100.0, 150.0, 3.7, 99.9}) {
            const Pixels pixels =
                randomImage(placement, random, width, height, CropEngine::cutoffsFor(tolerance));
            const QString expected =
                describe(referenceContentRect(pixels, width, height, tolerance));
            QCOMPARE(describe(CropEngine::contentRect(pixels, width, height, tolerance)), expected);
            for (const NamedKernel& k : kernels()) {
                const QString actual = describe(CropEngine::ArtworkScan::contentRect(
                    k.kernel, pixels, width, height, tolerance));
                QVERIFY2(actual == expected,
                         qPrintable(QStringLiteral("%1 kernel, tolerance %2: %3, not %4")
                                        .arg(QLatin1String(k.name))
                                        .arg(tolerance)
                                        .arg(actual, expected)));
            }
        }
    }

    // Long runs, so every kernel's block loop sees artwork at each offset of
    // a block, from the front and from the back.
    void findsArtworkAtEveryBlockOffset()
    {
        constexpr int width = 301;
        constexpr int height = 3;
        for (int x = 0; x < width; ++x) {
            Pixels pixels = filled(width, height, kWhite, {{x, 1, 1, 1}}, kBlack);
            const QString expected = QStringLiteral("%1,1 1x1").arg(x);
            for (const NamedKernel& k : kernels()) {
                const QString actual = describe(
                    CropEngine::ArtworkScan::contentRect(k.kernel, pixels, width, height, 25));
                QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1 kernel, x %2: %3")
                                                            .arg(QLatin1String(k.name))
                                                            .arg(x)
                                                            .arg(actual)));
            }
        }
    }
};

TRIMLET_TEST(ContentRectTest)
#include "ContentRectTest.moc"
