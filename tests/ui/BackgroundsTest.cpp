// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckerboardBackground.h"
#include "DiagonalStripes.h"
#include "DropShadow.h"
#include "ImageProbe.h"
#include "PreviewGeometry.h"
#include "TestRunner.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTest>

// The backgrounds are painted from tiles; they must show what drawing every
// square and line would.
class BackgroundsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripesFromTheTileMatchEveryLineDrawn_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("the edge case area") << QRectF(0, 0, 100, 50) << 1.0;
        QTest::newRow("odd height, offset") << QRectF(3, 5, 173, 97) << 1.0;
        QTest::newRow("double ratio") << QRectF(0, 0, 90, 63) << 2.0;
    }

    void stripesFromTheTileMatchEveryLineDrawn()
    {
        QFETCH(QRectF, area);
        QFETCH(qreal, ratio);
        // Black shows the faint grey lines best.
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::black);
        // The canvas is larger than each row's area (the largest ends at 176 by 102 of 200 by
        // 120), so some of it must stay unpainted.
        const QSize pixels = (QSizeF(200, 120) * ratio).toSize();
        QImage tiled(pixels, QImage::Format_ARGB32_Premultiplied);
        tiled.setDevicePixelRatio(ratio);
        tiled.fill(Qt::red);
        // The copy takes the red ground and the device pixel ratio along, so both painters start
        // from the same state.
        QImage drawn = tiled;
        {
            QPainter painter(&tiled);
            DiagonalStripes::paint(painter, area, palette);
        }
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(area, Qt::black);
            // The slanted lines run on past the sides of the area; the clip cuts them there, as
            // the area does for the tile.
            painter.setClipRect(area);
            QColor grey = QColor::fromRgbF(0.56f, 0.56f, 0.58f);
            grey.setAlphaF(0.05f);
            painter.setPen(QPen(grey, 1.5, Qt::SolidLine, Qt::FlatCap));
            for (const qreal x : PreviewGeometry::stripeStarts(area.size()))
                painter.drawLine(area.topLeft() + QPointF(x, 0),
                                 area.topLeft() + QPointF(x + area.height(), area.height()));
        }
        // A line at full cover lifts black by about 7; a shifted one would
        // differ by that much. Outside the area nothing is painted; along
        // the top and bottom the segments' square ends leave a sliver that
        // the seamless tile fills, which is the look wanted.
        QCOMPARE(tiled.pixel(pixels.width() - 1, pixels.height() - 1), qRgb(255, 0, 0));
        // This is in device pixels, less two rows at the top and three at the bottom: for the
        // offset row the area covers rows 5 to 101, and rows 7 to 98 are compared.
        const QRect inside =
            QRectF(area.topLeft() * ratio, area.size() * ratio).toRect().adjusted(0, 2, 0, -3);
        const int difference = largestDifference(tiled, drawn, inside);
        QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));
    }

    void checkerboardTileHoldsTwoDarkSquaresAtOpacity()
    {
        // The reference is used again after the tile for ratio 2 is made, so making another ratio
        // must not move a tile already handed out.
        const QImage& tile = CheckerboardBackground::tile(1.0);
        QCOMPARE(tile.size(), QSize(32, 32));
        // Colours are expected premultiplied by the opacity of 0.6: a white of 0.82 reads as 125
        // and one of 0.92 as 141, so one level of rounding cannot confuse the two.
        const auto level = [](qreal white) { return qRound(white * 0.6 * 255); };
        // These are opposite corners of the upper left and lower right squares, each 16 pixels
        // wide, which pins their edges as well as their colour.
        for (const QPoint at : {QPoint(0, 0), QPoint(15, 15), QPoint(16, 16), QPoint(31, 31)}) {
            QCOMPARE(qAlpha(tile.pixel(at)), qRound(0.6 * 255));
            QVERIFY(std::abs(qRed(tile.pixel(at)) - level(0.82)) <= 1);
        }
        for (const QPoint at : {QPoint(16, 0), QPoint(0, 16), QPoint(31, 15)})
            QVERIFY(std::abs(qRed(tile.pixel(at)) - level(0.92)) <= 1);
        QCOMPARE(CheckerboardBackground::tile(2.0).size(), QSize(64, 64));
        // Made once per ratio.
        QCOMPARE(&CheckerboardBackground::tile(1.0), &tile);
    }

    void checkerboardStartsDarkAtTheOrigin()
    {
        QImage frame(100, 50, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            QPainterPath shape;
            shape.addRect(10, 5, 80, 40);
            // The origin passed is the shape's own corner, not the image's, so the pattern has to
            // start at (10, 5).
            CheckerboardBackground::paint(painter, shape, QPointF(10, 5));
        }
        const int dark = qRed(frame.pixel(11, 6));
        // From (11, 6), 16 pixels to the right is the light neighbour, and 16 right and 16 down is
        // dark again.
        QVERIFY(dark < qRed(frame.pixel(27, 6)));
        QCOMPARE(qRed(frame.pixel(27, 22)), dark);
        QCOMPARE(qAlpha(frame.pixel(5, 5)), 0);
    }

    void shadowIsTheShapeBlurredPastItsEdges()
    {
        const qreal m = DropShadow::margin(16);
        QVERIFY(m >= 16);
        const QImage shadow = DropShadow::render(QSizeF(100, 60), 10, 16, QColor(0, 0, 0, 71), 2);
        // The margin is added on both sides before scaling, so the image holds (100 + 2m) by (60 +
        // 2m) points at two pixels each.
        QCOMPARE(shadow.size(), ((QSizeF(100, 60) + QSizeF(2 * m, 2 * m)) * 2).toSize());
        const int w = shadow.width();
        const int h = shadow.height();
        // Full strength well inside, nothing at the far corners, soft at the edge.
        QCOMPARE(qAlpha(shadow.pixel(w / 2, h / 2)), 71);
        QCOMPARE(qAlpha(shadow.pixel(0, 0)), 0);
        // Row m * 2 is where the shape's top edge falls in device pixels. A blur centred on the
        // edge leaves about half the strength there, near 35 of 71, and the bounds allow for
        // rounding and the kernel's form.
        const int edge = qAlpha(shadow.pixel(w / 2, int(m * 2)));
        QVERIFY(edge > 20 && edge < 50);
        // Symmetric, and black.
        QCOMPARE(qAlpha(shadow.pixel(w / 2, h - 1 - int(m * 2))), edge);
        QCOMPARE(qRed(shadow.pixel(w / 2, h / 2)), 0);
        // A shape without width gives a null image rather than a blurred nothing.
        QVERIFY(DropShadow::render(QSizeF(0, 60), 10, 16, Qt::black, 1).isNull());
    }
};

TRIMLET_TEST(BackgroundsTest)
#include "BackgroundsTest.moc"
