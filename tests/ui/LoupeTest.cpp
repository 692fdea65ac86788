// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "ImagePreview.h"
#include "ImageProbe.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "PreviewArea.h"
#include "PreviewGeometry.h"
#include "QueueDrawer.h"
#include "TestRunner.h"
#include "ui/ContentView.h"
#include "ui/WindowActions.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Art, line, accent and dimmed white are far apart in colour, so a sample that lands one pixel off
// shows up as the wrong colour.
constexpr QRgb kArt = qRgb(150, 20, 30);
// A one-pixel line round the artwork: what the loupe is there to show.
constexpr QRgb kLine = qRgb(20, 40, 220);
const QColor kAccent(0, 122, 255);
// In a 1200 × 800 image the artwork's margins are 50 at the top, 100 left
// and right and 110 at the bottom, so the loupe opens on the top edge.
const QSize kImage(1200, 800);
const QRect kArtRect(100, 50, 1000, 640);

// The whole artwork rectangle is filled with the line colour, then all but its outermost pixel on
// each side is painted over with the art colour. The line is therefore part of the artwork: its
// outer edge is the edge of kArtRect, and the trim has to keep it.
QImage linedArtwork()
{
    QImage image(kImage, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(kArtRect, QColor(kLine));
    painter.fillRect(kArtRect.adjusted(1, 1, -1, -1), QColor(kArt));
    return image;
}

// One step from the edge's middle, inward (positive) or outward (negative),
// in the preview's coordinates.
QPoint across(const QRectF& focus, Qt::Edge edge, int step)
{
    // The point is halfway along the edge, so samples stay clear of the corners, where two edges
    // meet.
    const QPoint middle = focus.center().toPoint();
    switch (edge) {
    case Qt::LeftEdge:
        return {int(focus.left()) + step, middle.y()};
    case Qt::RightEdge:
        // QRectF::right() is left plus width, one past the last pixel, hence the extra 1 here and
        // at the bottom. With left 100 and width 1000, right() is 1100: step 0 gives 1099, the
        // last column inside, and step -1 gives 1100, the first outside.
        return {int(focus.right()) - 1 - step, middle.y()};
    case Qt::TopEdge:
        return {middle.x(), int(focus.top()) + step};
    case Qt::BottomEdge:
        return {middle.x(), int(focus.bottom()) - 1 - step};
    }
    return middle;
}

} // namespace

class LoupeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        const QStringList paths{dir->filePath(QStringLiteral("a.png")),
                                dir->filePath(QStringLiteral("b.png"))};
        // Both files hold the same picture. Two are needed so that a Down key in the queue has
        // somewhere to go.
        for (const QString& path : paths)
            QVERIFY(ImageFixtures::write(linedArtwork(), path, "png"));
        view.emplace(&dialogs);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Highlight, kAccent);
        view->setPalette(palette);
        QVERIFY(ModelFixtures::open(*view->model(), paths));
        // Until the full image is decoded the preview may paint a thumbnail, which would blur the
        // one-pixel line.
        QVERIFY(ModelFixtures::waitForFullImage(*view->model(), *view->model()->activeID()));
        view->resize(900, 700);
        view->show();
        // Shortcuts are matched against the active window, so the key tests depend on this.
        QApplication::setActiveWindow(&*view);
        QVERIFY(QTest::qWaitForWindowActive(&*view));
        settle();
    }

    void cleanup()
    {
        // The view goes first, as its model was opened on files in the directory.
        view.reset();
        dir.reset();
    }

    void ctrl1TogglesActualPixels()
    {
        QAction* toggle = view->actions()->actualPixels();
        QVERIFY(toggle->isEnabled());
        const QRectF fitted = preview()->focusRect();
        // Shows that the fitted picture is scaled down, so that reaching the artwork's true size
        // below is a real change.
        QVERIFY(fitted.width() < kArtRect.width());

        QTest::keyClick(&*view, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(toggle->isChecked());
        QVERIFY(preview()->showsActualPixels());
        QCOMPARE(preview()->loupeEdge(), Qt::TopEdge);
        // One image pixel to one view pixel.
        QCOMPARE(preview()->focusRect().size(), QSizeF(kArtRect.size()));
        checkEdgeShown(Qt::TopEdge);

        QTest::keyClick(&*view, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!preview()->showsActualPixels());
        QCOMPARE(preview()->focusRect(), fitted);
        QVERIFY(preview()->loupeArea().isNull());
    }

    void arrowKeysMoveBetweenEdges_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::Edge>("edge");
        QTest::newRow("left") << Qt::Key_Left << Qt::LeftEdge;
        QTest::newRow("right") << Qt::Key_Right << Qt::RightEdge;
        QTest::newRow("up") << Qt::Key_Up << Qt::TopEdge;
        QTest::newRow("down") << Qt::Key_Down << Qt::BottomEdge;
    }

    // With the focus on the slider, which has the arrow keys otherwise.
    void arrowKeysMoveBetweenEdges()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::Edge, edge);
        QSlider* slider = view->findChild<QSlider*>(QStringLiteral("tolerance"));
        QVERIFY(slider);
        slider->setFocus();
        // Taken before the key press: if the slider also received the arrow, its value would move
        // and the comparison below would fail.
        const double tolerance = view->model()->tolerance();
        view->actions()->actualPixels()->trigger();
        // Away first, so that the key is seen to bring it.
        preview()->showEdge(edge == Qt::TopEdge ? Qt::BottomEdge : Qt::TopEdge);

        QTest::keyClick(slider, key);
        QCOMPARE(preview()->loupeEdge(), edge);
        QCOMPARE(view->model()->tolerance(), tolerance);
        checkEdgeShown(edge);
    }

    // The same keys are pressed with the loupe open and again after Escape. Open, Down changes the
    // edge and leaves the queue's selection alone; closed, the edge actions are disabled and the
    // focused widget gets the key.
    void escapeGivesTheKeysBack()
    {
        QSlider* slider = view->findChild<QSlider*>(QStringLiteral("tolerance"));
        QListView* list = view->drawer()->list();
        QAction* toggle = view->actions()->actualPixels();
        toggle->trigger();
        QVERIFY(preview()->showsActualPixels());
        list->setFocus();
        const QUuid first = *view->model()->activeID();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(view->model()->activeID(), first);
        QCOMPARE(preview()->loupeEdge(), Qt::BottomEdge);

        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!preview()->showsActualPixels());
        QVERIFY(!view->actions()->showEdge(Qt::LeftEdge)->isEnabled());
        // The queue and the slider have their arrow keys again.
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(view->model()->activeID() != first);
        slider->setFocus();
        const double tolerance = view->model()->tolerance();
        QTest::keyClick(slider, Qt::Key_Right);
        QVERIFY(view->model()->tolerance() != tolerance);
    }

    void anEmptyQueueClosesTheLoupe()
    {
        QAction* toggle = view->actions()->actualPixels();
        toggle->trigger();
        // A local copy, so the loop does not walk the model's list while remove() changes it.
        const QList<CropModel::Item> items = view->model()->items();
        for (const auto& item : items)
            view->model()->remove(item.id);
        QVERIFY(!toggle->isEnabled());
        QVERIFY(!toggle->isChecked());
        QVERIFY(!preview()->showsActualPixels());
        QVERIFY(!view->actions()->leaveActualPixels()->isEnabled());
    }

private:
    ImagePreview* preview() const { return view->previewArea()->imagePreview(); }

    // The reveal over and the regions in place.
    void settle()
    {
        // The reveal starts on the next turn of the event loop, so its animation can only be moved
        // to the end after this.
        QCoreApplication::processEvents();
        SpringAnimation* animation = preview()->focusAnimation();
        // Paused first, so that the running clock cannot move the time set on the next line.
        animation->pause();
        animation->setCurrentTime(animation->duration());
        QCOMPARE(view->model()->activeKeptRect(), std::optional<QRectF>(QRectF(kArtRect)));
    }

    // The loupe shows the edge at actual size: the line along it is kept
    // and sharp, the margin beyond the outline dimmed, the artwork inside.
    void checkEdgeShown(Qt::Edge edge)
    {
        const QRect area = preview()->loupeArea();
        QCOMPARE(area.size(), preview()->size());
        QCOMPARE(area, PreviewGeometry::loupeArea(kImage, QRectF(kArtRect), edge, area.size()));
        const QRectF focus = preview()->focusRect();
        // Subtracting the area's corner turns image coordinates into view coordinates. No scale is
        // applied, as one image pixel fills one view pixel.
        QCOMPARE(focus, QRectF(kArtRect).translated(-area.topLeft()));
        const QImage frame = preview()->grab().toImage();
        const int dimmed = qRound(255 * 0.55);
        // Steps count from the artwork's outermost pixel. With the top edge at y 40, rows 40, 41,
        // 39 and 37 are read: line, art, outline, dimmed margin. The outline must lie outside the
        // artwork here, or it would cover the line. White under 0.45 black is 255 × 0.55, rounded
        // to 140.
        const std::pair<int, QRgb> expected[] = {
            {0, kLine}, {1, kArt}, {-1, kAccent.rgb()}, {-3, qRgb(dimmed, dimmed, dimmed)}};
        for (const auto& [step, colour] : expected) {
            const QPoint at = across(focus, edge, step);
            // Checked before the pixel is read, since a point outside the frame has no valid
            // colour. It also proves that the loupe leaves some margin in view beyond the edge.
            QVERIFY2(frame.rect().contains(at), qPrintable(QStringLiteral("step %1").arg(step)));
            QVERIFY2(
                nearRgb(frame.pixel(at), colour),
                qPrintable(QStringLiteral("step %1: %2").arg(step).arg(rgbText(frame.pixel(at)))));
        }
    }

    std::optional<QTemporaryDir> dir;
    // Declared before the view, which is given its address, so it is destroyed after it.
    FakeDialogs dialogs;
    std::optional<ContentView> view;
};

TRIMLET_TEST(LoupeTest)
#include "LoupeTest.moc"
