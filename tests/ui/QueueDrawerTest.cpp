// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueDrawer.h"

#include "QueueFixture.h"
#include "QueueListModel.h"
#include "ResizeEdge.h"
#include "TestRunner.h"
#include "ui/Style.h"
#include "ui/WindowActions.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVariantAnimation>

namespace {

// A window with the drawer and one other widget that can take the focus.
struct DrawerWindow
{
    // The order of these members matters. The actions and the drawer are given the model's
    // address, so the queue has to be built first and destroyed last. The window goes before both
    // and takes its children, the drawer and the other widget, with it.
    QueueFixture queue;
    WindowActions actions{&queue.model};
    QWidget window;
    QueueDrawer* drawer = new QueueDrawer(&queue.model, &actions, &window);
    QWidget* elsewhere = new QWidget(&window);

    explicit DrawerWindow(int height = 400)
    {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(drawer);
        // The stretch gives the spare width to the other widget, so the drawer keeps the width it
        // sets for itself.
        row->addWidget(elsewhere, 1);
        // A plain QWidget takes no focus from clicks or Tab. This one stands for the rest of the
        // window when keys are pressed outside the list.
        elsewhere->setFocusPolicy(Qt::StrongFocus);
        window.resize(500, height);
    }

    bool show()
    {
        // Focus and key handling need an active window, so this waits for it. It returns false
        // when the wait runs out, and callers check that before sending input.
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QListView* list() const { return drawer->list(); }
    QModelIndex row(int position) const { return list()->model()->index(position, 0); }
    // Where the list stands once its glide to the active row is over.
    int scroll() const
    {
        settle();
        return list()->verticalScrollBar()->value();
    }
    void settle() const
    {
        // A running glide is moved straight to its end, so tests neither wait for it nor read a
        // position halfway. With no glide running this does nothing.
        QVariantAnimation* glide = drawer->scrollAnimation();
        if (glide->state() == QAbstractAnimation::Running)
            glide->setCurrentTime(glide->duration());
    }
    std::optional<int> highlighted() const
    {
        // Gives a row only when exactly one is selected. A comparison with a number thus also
        // proves that no second row is highlighted.
        const QModelIndexList selected = list()->selectionModel()->selectedIndexes();
        if (selected.size() != 1)
            return std::nullopt;
        return selected.first().row();
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        // A list handles the mouse in its viewport, and visualRect() speaks in the viewport's
        // coordinates, so both points agree.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, at);
    }
    bool fullyVisible(int position) const
    {
        // The whole row has to be inside; one cut off at the bottom edge counts as not visible.
        return list()->viewport()->rect().contains(list()->visualRect(row(position)));
    }
};

} // namespace

// Runs the drawer in a window against a queue of image files written for the test. Each test
// builds its own DrawerWindow, opens images, shows the window where input or painting matters, and
// then acts by mouse, by key or through the model. The model's active item and the list's
// highlighted row must agree after either kind of change, so many tests check both. Row numbers
// shift when an image is removed, so items are followed by their ids.
class QueueDrawerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerCountsSavedImages()
    {
        DrawerWindow ui;
        QCOMPARE(ui.drawer->savedCount()->text(), QStringLiteral("0 saved of 0"));
        QVERIFY(ui.queue.open(2));
        QCOMPARE(ui.drawer->savedCount()->text(), QStringLiteral("0 saved of 2"));
        // A second open adds to the queue and does not replace it: 2 + 3 = 5.
        QVERIFY(ui.queue.open(3, QStringLiteral("more")));
        QCOMPARE(ui.drawer->savedCount()->text(), QStringLiteral("0 saved of 5"));
        QVERIFY(ModelFixtures::saveOverOriginal(ui.queue.model));
        QCOMPARE(ui.drawer->savedCount()->text(), QStringLiteral("1 saved of 5"));
        // Holds only while no earlier test has left another drawer width behind; see the guard in
        // edgeDragResizes.
        QCOMPARE(ui.drawer->width(), QueueDrawer::kWidth);
    }

    // Dragging the trailing edge resizes the drawer within its limits; a
    // drawer made later in the run takes the width.
    void edgeDragResizes()
    {
        DrawerWindow ui(400);
        // The upper limit is half the window, so a width of 800 puts it at 400.
        ui.window.resize(800, 400);
        QVERIFY(ui.queue.open(2));
        QVERIFY(ui.show());
        // The width outlives the drawer it was set on. Without this, even after a failed check,
        // the following tests would start with a different width.
        const auto restore = qScopeGuard([&] { ui.drawer->setDrawerWidth(QueueDrawer::kWidth); });
        const auto drag = [&](int distance) {
            // The grip moves with the drawer's edge, so the start point is taken afresh for each
            // drag.
            ResizeEdge* edge = ui.drawer->edge();
            const QPoint from = edge->rect().center();
            QTest::mousePress(edge, Qt::LeftButton, {}, from);
            // A move has no button of its own, hence NoButton, but reports the left one as held;
            // that is what makes it part of a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(distance, 0)),
                             QPointF(edge->mapToGlobal(from + QPoint(distance, 0))), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(edge, &move);
            QTest::mouseRelease(edge, Qt::LeftButton, {}, from + QPoint(distance, 0));
        };
        QCOMPARE(ui.drawer->edge()->geometry().right(), ui.drawer->width() - 1);
        QCOMPARE(ui.drawer->edge()->cursor().shape(), Qt::SizeHorCursor);
        drag(60);
        QCOMPARE(ui.drawer->width(), QueueDrawer::kWidth + 60);
        // The grip is placed after the drawer has its new width, so the check allows it a moment
        // to catch up.
        QTRY_COMPARE(ui.drawer->edge()->geometry().right(), ui.drawer->width() - 1);
        drag(-400);
        QCOMPARE(ui.drawer->width(), QueueDrawer::kMinimumWidth);
        drag(1000);
        QCOMPARE(ui.drawer->width(), 400); // half the window
        // Counted from the 400 the drawer really had, not from the 1000 asked for just before: 400
        // − 150 = 250.
        drag(-150);
        QCOMPARE(ui.drawer->width(), 250);

        DrawerWindow later;
        QCOMPARE(later.drawer->width(), 250);
    }

    // A flagged row is marked, and says why in its tool tip for as long as
    // the options leave it flagged.
    void flaggedRowsSayWhy()
    {
        DrawerWindow ui;
        // In the first image the artwork covers 14 × 50 = 700 of 10,000 pixels. That keeps 7 % and
        // trims 93 %, the number the tool tip gives below; the second image is there as the
        // unflagged one.
        QVERIFY(ModelFixtures::open(ui.queue.model, {ui.queue.write(QStringLiteral("narrow.png"),
                                                                    {100, 100}, {9, 9, 14, 50}),
                                                     ui.queue.write(QStringLiteral("plain.png"))}));
        QVERIFY(ui.show());
        const auto orangeIn = [&](int position) {
            // Counts the pixels in a row that have exactly the style's orange. Blended pixels at
            // the edge of the mark don't count, so the check asks for more than 20 and not for a
            // fixed number.
            const QImage shown = ui.list()->viewport()->grab().toImage();
            const QRect row = ui.list()->visualRect(ui.row(position));
            const QColor orange = Style::orange(ui.list()->palette());
            int count = 0;
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = row.left(); x <= row.right(); ++x)
                    count += shown.pixelColor(x, y) == orange ? 1 : 0;
            }
            return count;
        };
        const auto toolTipAt = [&](int position) {
            QWidget* viewport = ui.list()->viewport();
            const QPoint at = ui.list()->visualRect(ui.row(position)).center();
            // The event is sent directly, which avoids waiting for the mouse to rest. With no tip
            // visible the answer is an empty string, so a search in it finds nothing.
            QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QVERIFY(orangeIn(0) > 20);
        QCOMPARE(orangeIn(1), 0);
        const QString why = QStringLiteral("Trims away 93 % of the image");
        QVERIFY(toolTipAt(0).contains(why));

        // A margin that keeps more than a fifth takes the mark away.
        ui.queue.model.setMargin(20);
        // The row is judged again after the margin changes and repainted later, so these two
        // checks are repeated until they hold or time out.
        QTRY_COMPARE(orangeIn(0), 0);
        QTRY_VERIFY(!toolTipAt(0).contains(why));
    }

    void clickOnARowSelectsIt()
    {
        DrawerWindow ui;
        QVERIFY(ui.queue.open(3));
        QVERIFY(ui.show());
        // Opening makes the first image active, so the click on the third row below is a real
        // change.
        QCOMPARE(ui.highlighted(), 0);
        ui.click(ui.list()->visualRect(ui.row(2)).center());
        QCOMPARE(ui.queue.model.activeID(), ui.queue.ids().at(2));
        QCOMPARE(ui.highlighted(), 2);
    }

    // Picking nothing leaves the active item active and highlighted.
    void emptyPickKeepsTheActiveRow_data()
    {
        QTest::addColumn<bool>("belowRows");
        QTest::newRow("click below the rows") << true;
        QTest::newRow("ctrl-click on the active row") << false;
    }

    void emptyPickKeepsTheActiveRow()
    {
        QFETCH(bool, belowRows);
        DrawerWindow ui;
        QVERIFY(ui.queue.open(3));
        QVERIFY(ui.show());
        // The middle row is made active because the first is active anyway; a fall back to the
        // default would show.
        ui.queue.model.select(ui.queue.ids().at(1));
        QCOMPARE(ui.highlighted(), 1);
        if (belowRows) {
            const QRect last = ui.list()->visualRect(ui.row(2));
            // Makes sure there is empty space to click on. The click lands 30 below the last row,
            // and 40 have to be free.
            QVERIFY(last.bottom() + 40 < ui.list()->viewport()->height());
            ui.click(QPoint(last.center().x(), last.bottom() + 30));
        } else {
            // In an ordinary list a ctrl-click on a selected row clears the selection; here the
            // row has to stay highlighted.
            ui.click(ui.list()->visualRect(ui.row(1)).center(), Qt::ControlModifier);
        }
        QCOMPARE(ui.queue.model.activeID(), ui.queue.ids().at(1));
        QCOMPARE(ui.highlighted(), 1);
    }

    void arrowKeysSelect()
    {
        DrawerWindow ui;
        QVERIFY(ui.queue.open(3));
        QVERIFY(ui.show());
        ui.list()->setFocus();
        // The keys walk from row 0 to 1, to 2 and back to 1, and the active item has to follow
        // each step, not just the highlight.
        QTest::keyClick(ui.list(), Qt::Key_Down);
        QCOMPARE(ui.queue.model.activeID(), ui.queue.ids().at(1));
        QTest::keyClick(ui.list(), Qt::Key_Down);
        QCOMPARE(ui.queue.model.activeID(), ui.queue.ids().at(2));
        QTest::keyClick(ui.list(), Qt::Key_Up);
        QCOMPARE(ui.queue.model.activeID(), ui.queue.ids().at(1));
        QCOMPARE(ui.highlighted(), 1);
    }

    // One press removes one image, the active one, and its neighbour takes
    // its place; from the list or from anywhere else in the window.
    void deleteRemovesExactlyOne_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("fromList");
        QTest::newRow("delete in the list") << Qt::Key_Delete << true;
        QTest::newRow("backspace in the list") << Qt::Key_Backspace << true;
        QTest::newRow("delete elsewhere") << Qt::Key_Delete << false;
    }

    void deleteRemovesExactlyOne()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, fromList);
        DrawerWindow ui;
        QVERIFY(ui.queue.open(4));
        QVERIFY(ui.show());
        // Taken before the removal, since the queue's own list changes with it.
        const QList<QUuid> ids = ui.queue.ids();
        ui.queue.model.select(ids.at(1));
        QWidget* target = fromList ? static_cast<QWidget*>(ui.list()) : ui.elsewhere;
        target->setFocus();
        // Without the focus the key would go to another widget, and the row would no longer test
        // the case it names.
        QVERIFY(target->hasFocus());

        QTest::keyClick(target, key);
        // With images 0 to 3 and 1 active, one press leaves 0, 2 and 3. If the list and the window
        // both answered the key, two would be gone.
        QCOMPARE(ui.queue.ids(), (QList<QUuid>{ids.at(0), ids.at(2), ids.at(3)}));
        QCOMPARE(ui.queue.model.activeID(), ids.at(2));
        // Image 2 has moved up into row 1, so the highlighted number stays the same while the
        // active id changes.
        QCOMPARE(ui.highlighted(), 1);
    }

    void deleteDoesNothingWhileTheDrawerIsHidden()
    {
        DrawerWindow ui;
        QVERIFY(ui.queue.open(3));
        QVERIFY(ui.show());
        // Delete works from anywhere in the window, but only while the drawer can show what would
        // be removed.
        ui.drawer->hide();
        ui.elsewhere->setFocus();
        QTest::keyClick(ui.elsewhere, Qt::Key_Delete);
        QCOMPARE(ui.queue.model.items().size(), 3);
    }

    void removeNeedsAnActiveItem()
    {
        DrawerWindow ui;
        QVERIFY(ui.show());
        QToolButton* remove = ui.drawer->removeButton();
        // The button follows the active item, not the number of images: it is off for an empty
        // queue, on after opening, and off again below with three images but none active.
        QVERIFY(!remove->isEnabled());
        QVERIFY(ui.queue.open(3));
        QVERIFY(remove->isEnabled());
        // An id that names no item leaves no active item.
        ui.queue.model.select(QUuid::createUuid());
        QVERIFY(!remove->isEnabled());
        QCOMPARE(ui.highlighted(), std::nullopt);
        ui.list()->setFocus();
        // The key has to obey the same condition as the button, even with the focus in the list.
        QTest::keyClick(ui.list(), Qt::Key_Delete);
        QCOMPARE(ui.queue.model.items().size(), 3);
    }

    void buttonsEditTheQueue()
    {
        DrawerWindow ui;
        QVERIFY(ui.queue.open(2));
        QVERIFY(ui.show());
        QToolButton* remove = ui.drawer->removeButton();
        // The button shows only an icon, so its name and tool tip are the words a user can get at.
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove"));
        QCOMPARE(remove->toolTip(), QStringLiteral("Remove the selected image (Delete)"));
        QCOMPARE(remove->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // The first image is active after opening, so the click removes that one and the second
        // remains.
        const QUuid second = ui.queue.ids().at(1);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(ui.queue.ids(), QList<QUuid>{second});

        QToolButton* add = ui.drawer->addButton();
        QCOMPARE(add->text(), QStringLiteral("Add"));
        // The answer for the file dialog is queued before the click, as the dialog is asked for
        // while the click is handled.
        ui.queue.dialogs.openReplies.push_back({ui.queue.write(QStringLiteral("added.png"))});
        // The spy is connected before the click so that it cannot miss the signal; the new image
        // is in the queue only once opening has finished.
        QSignalSpy finished(&ui.queue.model, &CropModel::openFinished);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(ui.queue.dialogs.openCalls, 1);
        QVERIFY(finished.wait());
        // One image was left after the removal, and one is added.
        QCOMPARE(ui.queue.model.items().size(), 2);
    }

    // What a screen reader says for each of the drawer's controls.
    void controlsHaveAccessibleNames()
    {
        DrawerWindow ui;
        QVERIFY(ui.queue.open(2));
        QVERIFY(ui.show());
        const auto name = [](QWidget* widget) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            // A widget without an accessible interface gives an empty name, which fails the
            // comparison and does not crash.
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(ui.list()), QStringLiteral("Queue"));
        QCOMPARE(name(ui.drawer->addButton()), QStringLiteral("Add"));
        QCOMPARE(name(ui.drawer->removeButton()), QStringLiteral("Remove"));
    }

    // A tall list in a short drawer: shown, it starts at the top even with
    // a far row active; later it scrolls just far enough to show the
    // active row, and not at all when that row is in view.
    void scrollsOnlyToShowTheActiveRow()
    {
        // 30 rows don't fit into a height of 300, so the list has somewhere to scroll.
        DrawerWindow ui(300);
        QVERIFY(ui.queue.open(30));
        const QList<QUuid> ids = ui.queue.ids();
        // Selected before the window is shown: this is the case in which the list must not follow
        // the active row.
        ui.queue.model.select(ids.at(20));
        QVERIFY(ui.show());
        QCOMPARE(ui.scroll(), 0);
        QCOMPARE(ui.highlighted(), 20);
        QVERIFY(!ui.fullyVisible(20));

        ui.queue.model.select(ids.at(25));
        // Has to come before the calls to scroll(), which finish the glide. It proves that the
        // list moves there gradually.
        QCOMPARE(ui.drawer->scrollAnimation()->state(), QAbstractAnimation::Running);
        QVERIFY(ui.scroll() > 0);
        QVERIFY(ui.fullyVisible(25));
        // The least scroll puts the row at the bottom edge.
        QCOMPARE(ui.list()->visualRect(ui.row(25)).bottom(), ui.list()->viewport()->height() - 1);

        const int scrolled = ui.scroll();
        const QRect visible = ui.list()->viewport()->rect();
        // The row in the middle of the view and the one above it are both in view, so neither
        // selecting the one nor clicking the other may move the list.
        const int inView = ui.list()->indexAt(visible.center()).row();
        ui.queue.model.select(ids.at(inView));
        QCOMPARE(ui.scroll(), scrolled);
        ui.click(ui.list()->visualRect(ui.row(inView - 1)).center());
        QCOMPARE(ui.queue.model.activeID(), ids.at(inView - 1));
        QCOMPARE(ui.scroll(), scrolled);

        // Row 0 is out of view by now, so the list has to go back up, and the least scroll that
        // shows it is the very top.
        ui.queue.model.select(ids.at(0));
        QCOMPARE(ui.scroll(), 0);
    }

    // A removal makes the neighbour active; the list follows it.
    void scrollsToTheNeighbourAfterARemoval()
    {
        DrawerWindow ui(300);
        QVERIFY(ui.queue.open(30));
        QVERIFY(ui.show());
        const QList<QUuid> ids = ui.queue.ids();
        ui.queue.model.select(ids.at(29));
        ui.settle();
        QVERIFY(ui.fullyVisible(29));
        // Puts the end of the list out of view again. Otherwise row 28 might still be visible from
        // before, and the check would prove nothing.
        ui.list()->verticalScrollBar()->setValue(0);
        ui.queue.model.remove(ids.at(29));
        // The last image has none after it, so the one before takes over, unlike a removal from
        // the middle, where the next one does.
        QCOMPARE(ui.queue.model.activeID(), ids.at(28));
        ui.settle();
        QVERIFY(ui.fullyVisible(28));
        QCOMPARE(ui.highlighted(), 28);
    }
};

TRIMLET_TEST(QueueDrawerTest)
#include "QueueDrawerTest.moc"
