// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewGeometry.h"

#include "TestRunner.h"

#include <QTest>

using namespace PreviewGeometry;

// Checks the placement maths of the preview, the loupe and the background patterns with plain
// numbers, so no window is opened. Most checks come as a pair: the slot ending in _data fills a
// table, and Qt Test runs the slot of the same name once for each row. The fetched names and types
// have to match the columns. The checks share no state, so a row can be added or dropped without
// touching the others.
class PreviewGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittedRectScalesAndCentres_data()
    {
        // The literals below are wrapped in qint64() because a streamed value must have exactly
        // its column's type; a bare 4000 would be an int, and Qt Test would reject the row.
        QTest::addColumn<qint64>("imageW");
        QTest::addColumn<qint64>("imageH");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<QRectF>("fitted");
        // The smaller ratio wins: 800 / 4000 = 0.2 against 600 / 1000 = 0.6, giving 800 × 200. The
        // 400 left over in height is split in two, so y is 200.
        QTest::newRow("wide image, letterboxed")
            << qint64(4000) << qint64(1000) << QSizeF(800, 600) << QRectF(0, 200, 800, 200);
        // Enlarging is allowed: 600 / 16 = 37.5 is below 800 / 16 = 50, giving 600 × 600 with 100
        // free on the left and right.
        QTest::newRow("small image, enlarged")
            << qint64(16) << qint64(16) << QSizeF(800, 600) << QRectF(100, 0, 600, 600);
        // The scale is 100 / 3, so the height and the space above are both 33.33…; rounding to
        // whole pixels would fail here.
        QTest::newRow("unrounded")
            << qint64(3) << qint64(1) << QSizeF(100, 100) << QRectF(0, 100 / 3.0, 100, 100 / 3.0);
        // From here on the input has no usable size, and the answer must be an empty rect. A scale
        // taken from a width of 0 would be a division by zero.
        QTest::newRow("zero-width image")
            << qint64(0) << qint64(10) << QSizeF(800, 600) << QRectF();
        QTest::newRow("zero-height image")
            << qint64(10) << qint64(0) << QSizeF(800, 600) << QRectF();
        QTest::newRow("negative image") << qint64(-5) << qint64(10) << QSizeF(800, 600) << QRectF();
        QTest::newRow("zero area") << qint64(10) << qint64(10) << QSizeF(0, 0) << QRectF();
        // One bad side is enough: the width of 800 is fine, the height of -1 is not.
        QTest::newRow("no height available")
            << qint64(10) << qint64(10) << QSizeF(800, -1) << QRectF();
    }

    void fittedRectScalesAndCentres()
    {
        QFETCH(qint64, imageW);
        QFETCH(qint64, imageH);
        QFETCH(QSizeF, available);
        QFETCH(QRectF, fitted);
        // QRectF compares approximately, so the last bits of 100 / 3.0 don't decide the result.
        QCOMPARE(fittedRect(imageW, imageH, available), fitted);
    }

    void contentRectFollowsTheFittedScale_data()
    {
        QTest::addColumn<QRectF>("fitted");
        QTest::addColumn<std::optional<QRectF>>("content");
        QTest::addColumn<QRectF>("expected");
        // 1200 × 800 at scale 0.5 in a 700 × 400 area.
        const QRectF fitted(50, 0, 600, 400);
        // Positions are scaled and then moved by the fitted corner, sizes only scaled: x is 50 +
        // 100 × 0.5 = 100, y is 0 + 50 × 0.5 = 25, and 1000 × 640 becomes 500 × 320.
        QTest::newRow("margins to trim")
            << fitted << std::optional(QRectF(100, 50, 1000, 640)) << QRectF(100, 25, 500, 320);
        QTest::newRow("no artwork") << fitted << std::optional<QRectF>() << fitted;
        // An empty fitted rect wins over a valid content rect, so nothing is drawn at a stray
        // position.
        QTest::newRow("nothing visible")
            << QRectF() << std::optional(QRectF(100, 50, 1000, 640)) << QRectF();
    }

    void contentRectFollowsTheFittedScale()
    {
        QFETCH(QRectF, fitted);
        QFETCH(std::optional<QRectF>, content);
        QFETCH(QRectF, expected);
        // 1200 is the image width in pixels. Together with the fitted width it gives the scale,
        // 600 / 1200 = 0.5, which serves both axes; the height is not needed.
        QCOMPARE(contentRect(fitted, 1200, content), expected);
    }

    // Whatever the image's shape, its box leaves the area room for the
    // whole of its shadow, the longer reach below included.
    void theShadowStaysInsideTheArea_data()
    {
        QTest::addColumn<qint64>("imageW");
        QTest::addColumn<qint64>("imageH");
        QTest::addColumn<QSizeF>("area");
        // A tall image is limited by the height, so its box meets the top inset; the wide one in
        // the next row is limited by the width and meets the left inset.
        QTest::newRow("as tall as the box") << qint64(1000) << qint64(4000) << QSizeF(656, 456);
        QTest::newRow("as wide as the box") << qint64(4000) << qint64(1000) << QSizeF(656, 456);
        // 656 − 600 and 456 − 400 are both 56, so the two directions leave the same room around
        // the image.
        QTest::newRow("the box's own shape") << qint64(600) << qint64(400) << QSizeF(656, 456);
        QTest::newRow("small image, enlarged") << qint64(16) << qint64(16) << QSizeF(720, 300);
        QTest::newRow("a small window") << qint64(3) << qint64(2) << QSizeF(480, 120);
    }

    void theShadowStaysInsideTheArea()
    {
        QFETCH(qint64, imageW);
        QFETCH(qint64, imageH);
        QFETCH(QSizeF, area);
        const QRectF box = boxInArea(imageW, imageH, area);
        QVERIFY(!box.isEmpty());
        // The box touches the inset on one side at least.
        QVERIFY(qFuzzyCompare(box.top(), qreal(kPreviewInset)) ||
                qFuzzyCompare(box.left(), qreal(kPreviewInset)));
        const QRectF shadow = shadowRect(box);
        QVERIFY(shadow.contains(box));
        // The shadow has to reach further down than its offset alone; a rect built from the offset
        // only would fail here.
        QVERIFY(shadow.bottom() > box.bottom() + kShadowOffsetY);
        // The box and its shadow are in the area's own coordinates, hence the area placed at 0,0.
        // The message prints the shadow's rect when the check fails.
        QVERIFY2(QRectF(QPointF(), area).contains(shadow), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                                          .arg(shadow.x())
                                                                          .arg(shadow.y())
                                                                          .arg(shadow.width())
                                                                          .arg(shadow.height())));
    }

    void theLoupeOpensOnTheThinnestTrimmedMargin_data()
    {
        // The margins follow from the kept rect. The first row keeps x 10 to 80 and y 20 to 95,
        // which trims 10 left, 20 top, 20 right and 5 bottom, so the bottom is the thinnest.
        QTest::addColumn<std::optional<QRectF>>("kept");
        QTest::addColumn<Qt::Edge>("edge");
        // In a 100 × 100 image.
        QTest::newRow("bottom thinnest") << std::optional(QRectF(10, 20, 70, 75)) << Qt::BottomEdge;
        // Left and right trim 0 here. A margin of 0 must not count as the thinnest, so the choice
        // is between 20 at the top and 10 at the bottom.
        QTest::newRow("untrimmed sides skipped")
            << std::optional(QRectF(0, 20, 100, 70)) << Qt::BottomEdge;
        QTest::newRow("right thinnest") << std::optional(QRectF(10, 10, 88, 80)) << Qt::RightEdge;
        // All four margins are 10; on a tie the top comes first.
        QTest::newRow("all equal: top") << std::optional(QRectF(10, 10, 80, 80)) << Qt::TopEdge;
        // Left and right both trim 10, top and bottom nothing, so this row fixes the order between
        // the two sides.
        QTest::newRow("left before right") << std::optional(QRectF(10, 0, 80, 100)) << Qt::LeftEdge;
        // With no margin to choose from, the top is the fallback, as it is without artwork in the
        // next row.
        QTest::newRow("nothing to trim") << std::optional(QRectF(0, 0, 100, 100)) << Qt::TopEdge;
        QTest::newRow("no artwork") << std::optional<QRectF>() << Qt::TopEdge;
    }

    void theLoupeOpensOnTheThinnestTrimmedMargin()
    {
        QFETCH(std::optional<QRectF>, kept);
        QFETCH(Qt::Edge, edge);
        QCOMPARE(loupeStartEdge({100, 100}, kept), edge);
    }

    void theLoupeShowsTheEdgeAtActualSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRectF>("kept");
        QTest::addColumn<Qt::Edge>("edge");
        // This column serves twice: its size is passed in as the viewport, its position is what
        // the call must work out.
        QTest::addColumn<QRect>("area");
        const QSize photo(6000, 4000);
        const QRectF inside(600, 500, 4800, 3000);
        const QSize view(600, 400);
        // The view is centred on the cut and on the middle of the kept edge: x is 600 − 300 = 300,
        // y is 2000 − 200 = 1800.
        QTest::newRow("left") << photo << inside << Qt::LeftEdge << QRect({300, 1800}, view);
        QTest::newRow("right") << photo << inside << Qt::RightEdge << QRect({5100, 1800}, view);
        QTest::newRow("top") << photo << inside << Qt::TopEdge << QRect({2700, 300}, view);
        QTest::newRow("bottom") << photo << inside << Qt::BottomEdge << QRect({2700, 3300}, view);
        // Near the border the area stops at the image's edge.
        const QRectF wide(3, 5, 5990, 3990);
        // Centred on the cut at 3 the view would start at -297, so it is held at 0. The far side
        // works alike: for the right edge 5993 − 300 = 5693 is held at 6000 − 600 = 5400.
        QTest::newRow("left, held in") << photo << wide << Qt::LeftEdge << QRect({0, 1800}, view);
        QTest::newRow("top, held in") << photo << wide << Qt::TopEdge << QRect({2698, 0}, view);
        QTest::newRow("right, held in")
            << photo << wide << Qt::RightEdge << QRect({5400, 1800}, view);
        QTest::newRow("bottom, held in")
            << photo << wide << Qt::BottomEdge << QRect({2698, 3600}, view);
        // Smaller than the viewport: the image is centred on that axis.
        QTest::newRow("small image") << QSize(400, 300) << QRectF(10, 10, 380, 280) << Qt::LeftEdge
                                     << QRect({-100, -50}, view);
        // The two axes are treated apart: across, 1900 − 300 = 1600 is held at 2000 − 600 = 1400;
        // down, the image is shorter than the view and is centred, (300 − 400) / 2 = -50.
        QTest::newRow("short image") << QSize(2000, 300) << QRectF(100, 20, 1800, 260)
                                     << Qt::RightEdge << QRect({1400, -50}, view);
        // The kept rect's middle is at y 2000.5, which rounds up to 2001 and gives 1801. Cutting
        // off the fraction would give 1800.
        QTest::newRow("odd centre")
            << photo << QRectF(601, 501, 4799, 2999) << Qt::LeftEdge << QRect({301, 1801}, view);
    }

    void theLoupeShowsTheEdgeAtActualSize()
    {
        QFETCH(QSize, image);
        QFETCH(QRectF, kept);
        QFETCH(Qt::Edge, edge);
        QFETCH(QRect, area);
        const QRect shown = loupeArea(image, kept, edge, area.size());
        QCOMPARE(shown, area);
        // Both sides of the cut are in view, the trimmed pixel and the kept one.
        const QPoint middle = kept.center().toPoint();
        const int left = int(kept.left());
        const int right = int(kept.right());
        const int top = int(kept.top());
        const int bottom = int(kept.bottom());
        // A cut lies between two pixels. For a left edge at 600, pixel 599 is trimmed and 600
        // kept; for a right edge at 5400 it is the reverse, 5399 kept and 5400 trimmed, since
        // right and bottom lie one past the last kept pixel.
        const std::pair<QPoint, QPoint> across =
            edge == Qt::LeftEdge ? std::pair{QPoint(left - 1, middle.y()), QPoint(left, middle.y())}
            : edge == Qt::RightEdge
                ? std::pair{QPoint(right - 1, middle.y()), QPoint(right, middle.y())}
            : edge == Qt::TopEdge
                ? std::pair{QPoint(middle.x(), top - 1), QPoint(middle.x(), top)}
                : std::pair{QPoint(middle.x(), bottom - 1), QPoint(middle.x(), bottom)};
        QVERIFY(shown.contains(across.first));
        QVERIFY(shown.contains(across.second));
    }

    void checkerboardRowsAlternate()
    {
        // With 16-pixel squares, 100 × 50 needs 7 columns and 4 rows, the last of each only partly
        // inside.
        const QList<QRectF> squares = checkerboardDarkSquares({100, 50});
        QList<QList<qreal>> rows(4);
        for (const QRectF& square : squares) {
            QCOMPARE(square.size(), QSizeF(16, 16));
            const int row = int(square.y() / 16);
            // A failed check leaves the test at once, so the index into rows below is in range.
            QVERIFY(row >= 0 && row < 4);
            QCOMPARE(square.y(), 16.0 * row);
            rows[row].append(square.x());
        }
        // Even rows begin with a dark square and odd rows are shifted by one. The square at 96
        // ends at 112, past the area's 100: squares are not cut to fit, so the painter may draw
        // outside.
        const QList<qreal> even{0, 32, 64, 96};
        const QList<qreal> odd{16, 48, 80};
        // The order within a row counts too, from left to right. The extra brackets keep the
        // commas in the type and the list from splitting the macro's arguments.
        QCOMPARE(rows, (QList<QList<qreal>>{even, odd, even, odd}));
        QVERIFY(checkerboardDarkSquares({0, 50}).isEmpty());
        QVERIFY(checkerboardDarkSquares({50, 0}).isEmpty());
    }

    void stripesCoverTheArea()
    {
        // The starts run from minus the height, -50, to the last step below the width, 90: (90 +
        // 50) / 10 + 1 = 15.
        const QList<qreal> starts = stripeStarts({100, 50});
        QCOMPARE(starts.size(), 15);
        QCOMPARE(starts.first(), -50.0);
        QCOMPARE(starts.last(), 90.0);
        for (qsizetype i = 1; i < starts.size(); ++i)
            QCOMPARE(starts[i] - starts[i - 1], 10.0);
        QVERIFY(stripeStarts({0, 0}).isEmpty());
    }
};

TRIMLET_TEST(PreviewGeometryTest)
#include "PreviewGeometryTest.moc"
