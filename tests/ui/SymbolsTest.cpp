// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Symbols.h"

#include "TestRunner.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// Checks that symbols come out in the requested colour and pixel size, whether drawn through a
// pixmap, a scaled painter or an icon. coverageOf reduces a rendered image to a count of touched
// pixels and a verdict on their colour, which the tests then hold against bounds. kLast ends the
// loop that draws each symbol from 0 upwards, so it must name the last enumerator, or symbols
// added after it go undrawn here.
constexpr Symbol kLast = Symbol::SquareGrid;

// Pixels with any coverage, and whether every one of them is colour.
struct Coverage
{
    int pixels = 0;
    // Starts true, so an image with nothing drawn also reports it; a test that needs something
    // drawn has to check pixels too.
    bool onlyColour = true;
};

// Counts every pixel that is not fully transparent. The mask 0xffffff drops the alpha byte,
// leaving red, green and blue to compare.
Coverage coverageOf(const QImage& image, const QColor& colour)
{
    Coverage result;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++result.pixels;
            // Edges are partly covered; only opaque pixels keep the colour exactly.
            if (qAlpha(pixel) == 255 && (pixel & 0xffffff) != (colour.rgb() & 0xffffff))
                result.onlyColour = false;
        }
    return result;
}

} // namespace

class SymbolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySymbolDrawsInItsColour_data()
    {
        // Symbols travel as int, which QTest knows without a metatype declaration, and are cast
        // back in the test.
        QTest::addColumn<int>("symbol");
        QTest::addColumn<int>("size");
        for (int s = 0; s <= int(kLast); ++s)
            for (int size : {12, 52})
                QTest::addRow("%d at %d", s, size) << s << size;
    }

    void everySymbolDrawsInItsColour()
    {
        QFETCH(int, symbol);
        QFETCH(int, size);
        const QColor orange(230, 130, 20);
        const QPixmap pixmap = Symbols::pixmap(Symbol(symbol), size, orange, 1.0);
        QCOMPARE(pixmap.size(), QSize(size, size));
        const Coverage coverage = coverageOf(pixmap.toImage(), orange);
        // The bounds rule out a blank result and a filled square: at size 12 the count must lie
        // between 12 and 144, both excluded.
        QVERIFY(coverage.pixels > size);
        QVERIFY(coverage.pixels < size * size);
        QVERIFY(coverage.onlyColour);
    }

    void pixmapHasThePixelsOfItsRatio()
    {
        // A size of 16 at ratio 2 gives 32 pixels a side, while layout code still sees 16.
        const QPixmap pixmap = Symbols::pixmap(Symbol::Plus, 16, Qt::black, 2.0);
        QCOMPARE(pixmap.size(), QSize(32, 32));
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(16, 16));
    }

    // The tick and the exclamation mark are holes, so they show what lies
    // behind the symbol on any background.
    void marksAreCutOut_data()
    {
        // The points are in the units of a 24 by 24 drawing, one inside the hole and one in the
        // solid part around it.
        QTest::addColumn<int>("symbol");
        QTest::addColumn<QPointF>("inMark");
        QTest::addColumn<QPointF>("inShape");
        QTest::newRow("saved") << int(Symbol::CheckmarkCircleFill) << QPointF(10.5, 15.5)
                               << QPointF(12, 5);
        QTest::newRow("error") << int(Symbol::ExclamationTriangleFill) << QPointF(12, 11.5)
                               << QPointF(8, 17);
    }

    void marksAreCutOut()
    {
        QFETCH(int, symbol);
        QFETCH(QPointF, inMark);
        QFETCH(QPointF, inShape);
        const int scale = 4;
        // Four pixels per unit turn the half units into whole pixels: (10.5, 15.5) becomes (42,
        // 62). The exact alpha values 0 and 255 also need points clear of the smoothed edges.
        const QImage image = Symbols::pixmap(Symbol(symbol), 24 * scale, Qt::green, 1.0).toImage();
        QCOMPARE(qAlpha(image.pixel((inMark * scale).toPoint())), 0);
        QCOMPARE(qAlpha(image.pixel((inShape * scale).toPoint())), 255);
    }

    // A scaled painter gets the drawing at the pixels it covers, not a
    // small image blown up.
    void paintFollowsThePainterScale()
    {
        QImage sharp(96, 96, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through wherever the symbol
        // does not paint.
        sharp.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&sharp);
            painter.scale(4, 4);
            Symbols::paint(painter, Symbol::Plus, QRectF(0, 0, 24, 24), Qt::black);
        }
        // 24 units at scale 4 cover the same 96 pixels. The formats must match as well, since
        // QImage compares them along with the pixels.
        const QImage direct = Symbols::pixmap(Symbol::Plus, 96, Qt::black, 1.0)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(sharp, direct);
    }

    void iconFallsBackToTheDrawingInTheTextColour()
    {
        // The offscreen platform has no icon theme, so this is the fallback.
        QPalette palette = QApplication::palette();
        // Copied before the colours change, so it still holds the original palette.
        const QPalette saved = palette;
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(10, 20, 200));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
        // Set before the icon is made and drawn, so both can pick up the new colours.
        QApplication::setPalette(palette);
        const QIcon icon = Symbols::icon(Symbol::CircleDashed);
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(32, 32).toImage();
        QCOMPARE(normal.size(), QSize(32, 32));
        QVERIFY(coverageOf(normal, QColor(10, 20, 200)).onlyColour);
        QVERIFY(coverageOf(normal, QColor(10, 20, 200)).pixels > 0);
        const QImage disabled = icon.pixmap(32, 32, QIcon::Disabled).toImage();
        QVERIFY(coverageOf(disabled, QColor(150, 150, 150)).onlyColour);
        // On a high-DPI screen the icon is drawn at its pixels, not scaled up.
        const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(sharp.size(), QSize(64, 64));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        // The palette belongs to the whole application, so later tests would otherwise inherit
        // these colours.
        QApplication::setPalette(saved);
    }
};

TRIMLET_TEST(SymbolsTest)
#include "SymbolsTest.moc"
