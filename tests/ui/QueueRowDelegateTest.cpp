// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueRowDelegate.h"

#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "QueueFixture.h"
#include "QueueListModel.h"
#include "TestRunner.h"
#include "ui/Style.h"

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QTest>

namespace {

// Paints single rows onto an image, without a view, and reads pixels back at places taken from
// QueueRowDelegate's own layout. Most tests follow one path: files opened through QueueFixture, a
// QueueListModel over its model, and render for the row's index with the state and colours wanted.
// The colour helpers allow some slack, because scaling and smooth edges blend colours, while spots
// that must stay untouched are compared exactly. How names are cut and how the parts are placed is
// tested on the delegate's functions directly.
constexpr QRect kRow(0, 0, 208, QueueRowDelegate::kRowHeight);
// Laid down before the row is painted, so a pixel that still has exactly this colour counts as one
// the delegate left alone.
const QColor kBackground(250, 250, 250);

// Paints one row at its full size with a new delegate, so nothing carries over from one call to
// the next. The palette is built from a single colour, from which Qt works out the others. A test
// of the dark theme has to pass both a dark palette and a dark background, as neither follows from
// the other.
QImage render(const QModelIndex& index, QStyle::State state = QStyle::State_Enabled,
              const QPalette& palette = QPalette(QColor(236, 236, 236)),
              const QColor& background = kBackground)
{
    QImage canvas(kRow.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QStyleOptionViewItem option;
    option.rect = kRow;
    option.state = state;
    option.palette = palette;
    QueueRowDelegate delegate;
    QPainter painter(&canvas);
    delegate.paint(&painter, option, index);
    return canvas;
}

bool isBlue(QRgb pixel)
{
    // Leaves room for small shifts in scaling: (20, 20, 240) is blue, but an edge blended half and
    // half with the light background, about (125, 125, 252), is not.
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

bool near(const QColor& a, const QColor& b)
{
    // The differences of the three channels are added up: 7 in each makes 21 and is near, 8 in
    // each makes 24 and is not.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           24;
}

bool isGreen(QRgb pixel)
{
    // Green has to lead both other channels by more than 40, so no grey counts, however light or
    // dark: (50, 200, 90) is green, (200, 200, 200) is not.
    return qGreen(pixel) > qRed(pixel) + 40 && qGreen(pixel) > qBlue(pixel) + 40;
}

// Black and white squares of 5 pixels with a white diagonal across them:
// detail that shows where rows or pixels land in the wrong place.
QImage blackAndWhite(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Whole division sorts the pixels into squares: (4, 0) gives 0 and is white, (5, 0)
            // gives 1 and is black. Squares of 5 do not line up with the 8 pixels in a byte of a
            // one-bit row, so bits read from the wrong place change the picture.
            const bool white = (x / 5 + y / 5) % 2 == 0 || x == y;
            image.setPixel(x, y, white ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

class QueueRowDelegateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longNamesKeepMoreOfTheirEnd_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("unsaved") << false;
        QTest::newRow("saved") << true;
    }

    // Names of one series differ near their end: a cut name keeps its start,
    // and more of its end.
    void longNamesKeepMoreOfTheirEnd()
    {
        QFETCH(bool, saved);
        const QString name = QStringLiteral("IMG_20240817_153012_studio_session_final_v2.png");
        // A saved row gives up some of the name's width to the check mark, so the cut is tested at
        // both widths.
        const auto parts = QueueRowDelegate::layout(kRow, saved);
        const QFontMetricsF metrics(Style::callout());
        const QString shown = QueueRowDelegate::elidedName(name, metrics, parts.name.width());
        // The character is the ellipsis that stands for what was cut out. Its index would be -1 if
        // the name had not been cut, and 0 if nothing of its start were left.
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        QVERIFY2(cut > 0, qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("IMG_")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("_final_v2.png")), qPrintable(shown));
        // Both pieces have to come from the name unchanged, with nothing added but the ellipsis.
        QVERIFY2(name.startsWith(shown.left(cut)) && name.endsWith(shown.mid(cut + 1)),
                 qPrintable(shown));
        // Counts the characters after the ellipsis: 4 before it and 13 after make 18 in all, and
        // 18 - 4 - 1 = 13 is more than 4.
        QVERIFY2(shown.size() - cut - 1 > cut, qPrintable(shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= parts.name.width());
        if (saved)
            QVERIFY(parts.name.right() + 4 <= parts.mark.left());
        QVERIFY(parts.name.left() >= parts.thumbnail.right() + 9);
        // A name that fits comes back whole, without an ellipsis.
        QCOMPARE(QueueRowDelegate::elidedName(QStringLiteral("a.png"), metrics, parts.name.width()),
                 QStringLiteral("a.png"));
    }

    void thumbnailFrameIs34Square()
    {
        const auto parts = QueueRowDelegate::layout(kRow, false);
        QCOMPARE(parts.thumbnail.size(), QSizeF(34, 34));
        QCOMPARE(parts.thumbnail.top(), 2.0);
        // With 2 above and 34 for the frame the bottom is at 36, so this also holds the row's
        // height to 38.
        QCOMPARE(parts.thumbnail.bottom(), qreal(kRow.height() - 2));
    }

    // A very wide or tall image fills the frame one way only, centred, with
    // the faint background above and below (or beside) it.
    void oddShapesAreLetterboxed_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(400, 40);
        QTest::newRow("tall") << QSize(40, 400);
    }

    void oddShapesAreLetterboxed()
    {
        QFETCH(QSize, size);
        QueueFixture queue;
        // Blue from edge to edge and unlike the greys of the row, so a pixel tells at once whether
        // the image or the frame's background is drawn there.
        QImage blue(size, QImage::Format_ARGB32);
        blue.fill(QColor(0, 0, 255));
        const QString path = queue.dir.filePath(QStringLiteral("blue.png"));
        QVERIFY(ImageFixtures::write(blue, path, "png"));
        QVERIFY(ModelFixtures::open(queue.model, {path}));
        QueueListModel rows(&queue.model);

        const QImage canvas = render(rows.index(0));
        const QRectF frame = QueueRowDelegate::layout(kRow, false).thumbnail;
        const QPoint centre = frame.center().toPoint();
        // At ten to one, 400 × 40 comes to 34 × 3.4 in the frame and leaves about 15 pixels free
        // above and below. The point taken across the image, 4 pixels in from the frame's edge, is
        // well inside that band.
        const bool wide = size.width() > size.height();
        // Along the long side the image reaches the frame's edges...
        const QPoint alongEnd = wide ? QPoint(int(frame.left()) + 3, centre.y())
                                     : QPoint(centre.x(), int(frame.top()) + 3);
        // ...across it the faint background shows.
        const QPoint across = wide ? QPoint(centre.x(), int(frame.top()) + 4)
                                   : QPoint(int(frame.left()) + 4, centre.y());
        QVERIFY(isBlue(canvas.pixel(centre)));
        QVERIFY(isBlue(canvas.pixel(alongEnd)));
        const QRgb faint = canvas.pixel(across);
        QVERIFY(!isBlue(faint));
        // The row's background has a grey value of 250, so the frame's own has to be below 240 to
        // count as drawn.
        QVERIFY2(qGray(faint) < qGray(kBackground.rgb()) - 10, "the rounded background is drawn");
        // Outside the frame nothing is drawn.
        QCOMPARE(canvas.pixelColor(int(frame.left()) - 3, centre.y()), kBackground);
        // Its corners are rounded.
        QCOMPARE(canvas.pixelColor(frame.topLeft().toPoint()), kBackground);
    }

    // A file of one bit a pixel shows in its row as the same picture at
    // eight bits a channel does: rows whose width is no multiple of 8, and
    // grey between the pixels once scaled down.
    void oneBitImagesShowAsTheyAre_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("ourWriter");
        // At one bit each, 71 pixels fill 8 bytes and 7 bits of a ninth, so every row of the image
        // ends in an unused bit. The 301 pixels further down use 5 bits of their last byte.
        QTest::newRow("71 × 61, written by us") << QSize(71, 61) << true;
        QTest::newRow("71 × 61, from another encoder") << QSize(71, 61) << false;
        QTest::newRow("301 × 259, from another encoder") << QSize(301, 259) << false;
    }

    void oneBitImagesShowAsTheyAre()
    {
        QFETCH(QSize, size);
        QFETCH(bool, ourWriter);
        QueueFixture queue;
        const QImage picture = blackAndWhite(size);
        const QString reference = queue.dir.filePath(QStringLiteral("reference.png"));
        QVERIFY(ImageFixtures::write(picture, reference, "png"));
        const QString oneBit = queue.dir.filePath(QStringLiteral("one-bit.png"));
        if (ourWriter) {
            // The threshold picks the nearer of the two colours without a dither pattern, so a
            // picture of pure black and white comes through pixel for pixel.
            const QImage mono = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
            QVERIFY(
                ImageFile::save(mono, oneBit, FileType::png(), {}, WriteMode::CreateOrReplaceEntry)
                    .has_value());
        } else {
            QVERIFY(ImageFixtures::writeAll(oneBit, ImageFixtures::oneBitGreyPng(picture)));
        }
        // Guards the test itself: if the file were read at eight bits, the two rows would match
        // without a one-bit image ever being drawn.
        QCOMPARE(QImageReader(oneBit).imageFormat(), QImage::Format_Mono);
        QVERIFY(ModelFixtures::open(queue.model, {reference, oneBit}));
        QueueListModel rows(&queue.model);

        const QImage expected = render(rows.index(0));
        const QImage shown = render(rows.index(1));
        // Only the thumbnail is compared, because the two file names beside it differ.
        const QRect frame = QueueRowDelegate::layout(kRow, false).thumbnail.toAlignedRect();
        QCOMPARE_LE(largestDifference(expected, shown, frame), 8);
    }

    void onlySavedRowsShowTheMark()
    {
        QueueFixture queue;
        QVERIFY(queue.open(2));
        QVERIFY(ModelFixtures::saveOverOriginal(queue.model));
        QVERIFY(queue.model.items().first().saved);
        QueueListModel rows(&queue.model);
        // Laid out as a saved row for both, so that the unsaved row is searched at the very place
        // where a mark would be.
        const QRect mark = QueueRowDelegate::layout(kRow, true).mark.toAlignedRect();
        const auto greenPixels = [&](const QImage& canvas) {
            int count = 0;
            for (int y = mark.top(); y <= mark.bottom(); ++y) {
                for (int x = mark.left(); x <= mark.right(); ++x)
                    count += isGreen(canvas.pixel(x, y)) ? 1 : 0;
            }
            return count;
        };
        // More than a third of the mark's box has to be green; a box of 15 × 15 would need over 75
        // pixels.
        QVERIFY(greenPixels(render(rows.index(0))) > mark.width() * mark.height() / 3);
        QCOMPARE(greenPixels(render(rows.index(1))), 0);
    }

    // The warning stands out in either theme, before the check mark of a
    // saved row and clear of the name.
    void flaggedRowsShowTheMark_data()
    {
        // The window colour makes the palette and the background is what the row is painted on, so
        // a dark theme needs both.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("saved");
        QTest::newRow("light") << QColor(236, 236, 236) << kBackground << false;
        QTest::newRow("dark") << QColor(40, 40, 40) << QColor(30, 30, 30) << false;
        QTest::newRow("light, saved") << QColor(236, 236, 236) << kBackground << true;
    }

    void flaggedRowsShowTheMark()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, background);
        QFETCH(bool, saved);
        QueueFixture queue;
        QVERIFY(ModelFixtures::open(
            queue.model, {queue.write(QStringLiteral("narrow.png"), {100, 100}, {9, 9, 14, 50}),
                          queue.write(QStringLiteral("plain.png"))}));
        if (saved) {
            // Saved at a tolerance that keeps it whole; flagged again at 25.
            queue.model.setMargin(100);
            QVERIFY(ModelFixtures::saveOverOriginal(queue.model));
            // Back at 0 the item has to be flagged again while it still counts as saved. The role
            // checks below hold the setup to that, since the layout with both marks is only tested
            // if both are there.
            queue.model.setMargin(0);
            queue.model.select(queue.ids().first());
        }
        QueueListModel rows(&queue.model);
        QCOMPARE(rows.index(0).data(QueueListModel::SavedRole).toBool(), saved);
        QVERIFY(!rows.index(0).data(QueueListModel::FlagRole).toString().isEmpty());
        const QPalette palette(window);
        // The third argument makes room for the warning, so the order from the left is name,
        // warning and, in a saved row, check mark, each at least 4 pixels from the next.
        const auto parts = QueueRowDelegate::layout(kRow, saved, true);
        QVERIFY(parts.name.right() + 4 <= parts.flag.left());
        if (saved)
            QVERIFY(parts.flag.right() + 4 <= parts.mark.left());
        const QRect flag = parts.flag.toAlignedRect();
        const QColor orange = Style::orange(palette);
        // Counts what is near the orange and not only equal to it, because the smooth edges of the
        // mark blend with the row.
        const auto markPixels = [&](const QImage& canvas) {
            int count = 0;
            for (int y = flag.top(); y <= flag.bottom(); ++y) {
                for (int x = flag.left(); x <= flag.right(); ++x)
                    count += near(canvas.pixelColor(x, y), orange) ? 1 : 0;
            }
            return count;
        };
        const int shown =
            markPixels(render(rows.index(0), QStyle::State_Enabled, palette, background));
        // More than a quarter of the box is asked for, as the mark need not fill it: 16 × 16 would
        // need over 64 pixels.
        QVERIFY2(shown > flag.width() * flag.height() / 4, qPrintable(QString::number(shown)));
        // The plain row is searched in the same box, so nothing else drawn there can pass for the
        // warning.
        QCOMPARE(markPixels(render(rows.index(1), QStyle::State_Enabled, palette, background)), 0);
        // Its colour is far from the row's in lightness, whichever theme.
        QVERIFY(std::abs(orange.lightness() - background.lightness()) > 60);
    }

    void selectedRowIsTinted()
    {
        QueueFixture queue;
        QVERIFY(queue.open(1));
        QueueListModel rows(&queue.model);
        const QPoint between(kRow.width() - 10, kRow.height() / 2);
        // Shows that the point is bare in an unselected row, clear of thumbnail and name, so a
        // change there in the next picture comes from the selection.
        QCOMPARE(render(rows.index(0)).pixelColor(between), kBackground);
        const QImage selected =
            render(rows.index(0), QStyle::State_Enabled | QStyle::State_Selected);
        QVERIFY(selected.pixelColor(between) != kBackground);
        // The tint stays off the list's edges.
        QCOMPARE(selected.pixelColor(2, kRow.height() / 2), kBackground);
    }

    // With the keys in the list its row is ringed in the accent colour,
    // plainly, not only tinted a little more.
    void focusedRowIsRinged_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("selected") << int(QStyle::State_Selected);
        QTest::newRow("not selected") << 0;
    }

    void focusedRowIsRinged()
    {
        QFETCH(int, state);
        QueueFixture queue;
        QVERIFY(queue.open(1));
        QueueListModel rows(&queue.model);
        // Both pictures share this state, so the focus is the only thing that can make them
        // differ.
        const QStyle::State base = QStyle::State_Enabled | QStyle::State(state);
        const QImage plain = render(rows.index(0), base);
        const QImage focused = render(rows.index(0), base | QStyle::State_HasFocus);
        // Has to be made from the same colour as render's default palette, or the accent would not
        // be the one painted.
        const QColor accent = Style::accent(QPalette(QColor(236, 236, 236)));
        const QRectF highlight = QueueRowDelegate::layout(kRow, false).highlight;
        // Along the left edge and the bottom edge of the tint, away from the corners.
        for (const QPoint at : {QPoint(int(highlight.left()) + 1, kRow.height() / 2),
                                QPoint(kRow.width() / 2, int(highlight.bottom()) - 1)}) {
            // One pixel inside the highlight's edge the ring has to show the pure accent, so an
            // exact match is asked for and a stronger tint would fail.
            QCOMPARE(focused.pixelColor(at), accent);
            QVERIFY(plain.pixelColor(at) != accent);
        }
        // Inside the ring the row is as it was.
        const QPoint inside(kRow.width() - 12, kRow.height() / 2);
        // Compared with the row without focus and not with the background, because a selected row
        // is tinted here.
        QCOMPARE(focused.pixelColor(inside), plain.pixelColor(inside));
    }
};

TRIMLET_TEST(QueueRowDelegateTest)
#include "QueueRowDelegateTest.moc"
