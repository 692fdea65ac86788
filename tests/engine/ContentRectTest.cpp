// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkScan.h"
#include "engine/CropEngine.h"
#include "RandomArtwork.h"
#include "ReferenceScan.h"
#include "TestRunner.h"

#include <cmath>
#include <QRandomGenerator>
#include <QTest>
#include <vector>

namespace {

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

    void matchesReference_data() { addRandomImageTable(); }

    void matchesReference()
    {
        RandomImageRow row = fetchRandomImageRow();
        const int width = row.width;
        const int height = row.height;
        for (const double tolerance :
             {0.0, 0.5, 1.0, 10.0, 25.0, 50.0, 75.0, 100.0, 150.0, 3.7, 99.9}) {
            const Pixels pixels = row.next(CropEngine::cutoffsFor(tolerance));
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
