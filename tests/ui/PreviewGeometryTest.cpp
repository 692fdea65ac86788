// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewGeometry.h"

#include "TestRunner.h"

#include <QTest>

using namespace PreviewGeometry;

class PreviewGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fittedRectScalesAndCentres_data()
    {
        QTest::addColumn<qint64>("imageW");
        QTest::addColumn<qint64>("imageH");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<QRectF>("fitted");
        QTest::newRow("wide image, letterboxed")
            << qint64(4000) << qint64(1000) << QSizeF(800, 600) << QRectF(0, 200, 800, 200);
        QTest::newRow("small image, enlarged")
            << qint64(16) << qint64(16) << QSizeF(800, 600) << QRectF(100, 0, 600, 600);
        QTest::newRow("unrounded")
            << qint64(3) << qint64(1) << QSizeF(100, 100) << QRectF(0, 100 / 3.0, 100, 100 / 3.0);
        QTest::newRow("zero-width image")
            << qint64(0) << qint64(10) << QSizeF(800, 600) << QRectF();
        QTest::newRow("zero-height image")
            << qint64(10) << qint64(0) << QSizeF(800, 600) << QRectF();
        QTest::newRow("negative image") << qint64(-5) << qint64(10) << QSizeF(800, 600) << QRectF();
        QTest::newRow("zero area") << qint64(10) << qint64(10) << QSizeF(0, 0) << QRectF();
        QTest::newRow("no height available")
            << qint64(10) << qint64(10) << QSizeF(800, -1) << QRectF();
    }

    void fittedRectScalesAndCentres()
    {
        QFETCH(qint64, imageW);
        QFETCH(qint64, imageH);
        QFETCH(QSizeF, available);
        QFETCH(QRectF, fitted);
        QCOMPARE(fittedRect(imageW, imageH, available), fitted);
    }

    void contentRectFollowsTheFittedScale_data()
    {
        QTest::addColumn<QRectF>("fitted");
        QTest::addColumn<std::optional<QRectF>>("content");
        QTest::addColumn<QRectF>("expected");
        // 1200 × 800 at scale 0.5 in a 700 × 400 area.
        const QRectF fitted(50, 0, 600, 400);
        QTest::newRow("margins to trim")
            << fitted << std::optional(QRectF(100, 50, 1000, 640)) << QRectF(100, 25, 500, 320);
        QTest::newRow("no artwork") << fitted << std::optional<QRectF>() << fitted;
        QTest::newRow("nothing visible")
            << QRectF() << std::optional(QRectF(100, 50, 1000, 640)) << QRectF();
    }

    void contentRectFollowsTheFittedScale()
    {
        QFETCH(QRectF, fitted);
        QFETCH(std::optional<QRectF>, content);
        QFETCH(QRectF, expected);
        QCOMPARE(contentRect(fitted, 1200, content), expected);
    }

    // Whatever the image's shape, its box leaves the area room for the
    // whole of its shadow, the longer reach below included.
    void theShadowStaysInsideTheArea_data()
    {
        QTest::addColumn<qint64>("imageW");
        QTest::addColumn<qint64>("imageH");
        QTest::addColumn<QSizeF>("area");
        QTest::newRow("as tall as the box") << qint64(1000) << qint64(4000) << QSizeF(656, 456);
        QTest::newRow("as wide as the box") << qint64(4000) << qint64(1000) << QSizeF(656, 456);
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
        QVERIFY(shadow.bottom() > box.bottom() + kShadowOffsetY);
        QVERIFY2(QRectF(QPointF(), area).contains(shadow), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                                          .arg(shadow.x())
                                                                          .arg(shadow.y())
                                                                          .arg(shadow.width())
                                                                          .arg(shadow.height())));
    }

    void checkerboardRowsAlternate()
    {
        const QList<QRectF> squares = checkerboardDarkSquares({100, 50});
        QList<QList<qreal>> rows(4);
        for (const QRectF& square : squares) {
            QCOMPARE(square.size(), QSizeF(16, 16));
            const int row = int(square.y() / 16);
            QVERIFY(row >= 0 && row < 4);
            QCOMPARE(square.y(), 16.0 * row);
            rows[row].append(square.x());
        }
        const QList<qreal> even{0, 32, 64, 96};
        const QList<qreal> odd{16, 48, 80};
        QCOMPARE(rows, (QList<QList<qreal>>{even, odd, even, odd}));
        QVERIFY(checkerboardDarkSquares({0, 50}).isEmpty());
        QVERIFY(checkerboardDarkSquares({50, 0}).isEmpty());
    }

    void stripesCoverTheArea()
    {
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
