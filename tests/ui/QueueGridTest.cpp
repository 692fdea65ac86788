// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueGrid.h"

#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "PreviewArea.h"
#include "QueueDrawer.h"
#include "QueueGridDelegate.h"
#include "QueueListModel.h"
#include "QueueRowDelegate.h"
#include "TestRunner.h"
#include "ui/ContentView.h"
#include "ui/WindowActions.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Drives a shown ContentView through its actions, keys and clicks, and checks that the grid of
// tiles takes the preview's place and gives it back. Each test gets its own folder, files and view
// from init, and cleanup takes them down again, so nothing a test saves or removes reaches the
// next. The two tile tests leave the window's grid aside: they paint one tile with a
// QueueGridDelegate onto an image and read pixels at places worked out by the delegate's own
// layout.
constexpr int kCount = 14;
// Set as the palette's highlight in init, so that a tile's outline can be compared with an exact
// colour whatever the platform's theme uses.
const QColor kAccent(0, 122, 255);

} // namespace

class QueueGridTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QStringList paths;
        for (int i = 0; i < kCount; ++i) {
            // Numbered from 0, so the last file is image13.png.
            const QString path = dir->filePath(QStringLiteral("image%1.png").arg(i));
            // Art of 120 × 60 at (40, 20) in 200 × 100 leaves margins of 40 at the sides and 20
            // above and below. The tile test below repeats these numbers and has to change with
            // them.
            QVERIFY(ModelFixtures::writeFramed(path, QSize(200, 100), QRect(40, 20, 120, 60)));
            paths << path;
        }
        view.emplace(&dialogs);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Highlight, kAccent);
        view->setPalette(palette);
        QVERIFY(ModelFixtures::open(*view->model(), paths));
        QCOMPARE(view->model()->items().size(), kCount);
        view->resize(900, 700);
        view->show();
        // Window shortcuts such as Ctrl+G are matched only in the active window, so being visible
        // is not enough for the tests that press keys.
        QApplication::setActiveWindow(&*view);
        QVERIFY(QTest::qWaitForWindowActive(&*view));
    }

    void cleanup()
    {
        // The view and its model go first, while the folder with the files they opened still
        // exists.
        view.reset();
        dir.reset();
    }

    // In the preview's place, every item a tile, in rows that fit the width.
    void showsEveryItemToTheWidth()
    {
        QTest::keyClick(&*view, Qt::Key_G, Qt::ControlModifier);
        QueueGrid* grid = view->grid();
        QTRY_VERIFY(grid->isVisible());
        QVERIFY(!view->previewArea()->isVisible());
        QCOMPARE(grid->model()->rowCount(), kCount);

        const int width = grid->viewport()->width();
        QSet<int> rows;
        for (int i = 0; i < kCount; ++i) {
            const QRect tile = grid->visualRect(grid->model()->index(i, 0));
            // QRect::right() is the last pixel inside the rectangle, so a tile flush with the edge
            // has width - 1 there and passes.
            QVERIFY2(tile.left() >= 0 && tile.right() < width, qPrintable(QString::number(i)));
            // Tiles of one row share their top, so the set ends up with one entry for each row.
            rows.insert(tile.top());
        }
        const int perRow = width / QueueGridDelegate::kTileWidth;
        // With a single tile to a row the count below would hold for a plain list too.
        QVERIFY(perRow > 1);
        // Division rounded up: at 5 tiles a row, 14 tiles give (14 + 4) / 5 = 3 rows, the last
        // with 4 tiles.
        QCOMPARE(rows.size(), (kCount + perRow - 1) / perRow);
    }

    // The model's operation makes it active; the grid closes on the image.
    void clickingATileMakesItActive()
    {
        view->actions()->showAll()->setChecked(true);
        QueueGrid* grid = view->grid();
        QTRY_VERIFY(grid->isVisible());
        const QModelIndex index = grid->model()->index(9, 0);
        const QUuid picked = view->model()->items()[9].id;
        // If item 9 were active already, the click below would prove nothing.
        QVERIFY(view->model()->activeID() != picked);
        // visualRect is in the viewport's coordinates, so the click is sent to the viewport and
        // not to the grid around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QCOMPARE(view->model()->activeID(), std::optional(picked));
        QVERIFY(!view->actions()->showAll()->isChecked());
        QVERIFY(!grid->isVisible());
        QVERIFY(view->previewArea()->isVisible());
        // The highlight follows the active item when it opens again.
        view->actions()->showAll()->setChecked(true);
        QCOMPARE(grid->selectionModel()->currentIndex().row(), 9);
    }

    void ctrlGToggles()
    {
        QAction* showAll = view->actions()->showAll();
        QTest::keyClick(&*view, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(showAll->isChecked());
        QVERIFY(view->grid()->isVisible());
        // The loupe has no preview to show meanwhile.
        QVERIFY(!view->actions()->actualPixels()->isEnabled());
        // Sent to the grid this time, not to the window: the shortcut has to work from there too,
        // or the keys that opened the grid could not close it.
        QTest::keyClick(view->grid(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(!showAll->isChecked());
        QVERIFY(!view->grid()->isVisible());
        QVERIFY(view->previewArea()->isVisible());
        QVERIFY(view->actions()->actualPixels()->isEnabled());
    }

    void theDrawersButtonToggles()
    {
        QToolButton* button = view->drawer()->showAllButton();
        QTRY_VERIFY(button->isVisible());
        button->click();
        QVERIFY(view->grid()->isVisible());
        button->click();
        QVERIFY(!view->grid()->isVisible());
    }

    void disabledWithAnEmptyQueue()
    {
        QAction* showAll = view->actions()->showAll();
        // Opened first, so that the test also sees the grid close when the queue runs empty.
        showAll->setChecked(true);
        // A list of its own to loop over, because each removal changes the model's items.
        const QList<CropModel::Item> items = view->model()->items();
        for (const CropModel::Item& item : items)
            view->model()->remove(item.id);
        QVERIFY(view->model()->items().isEmpty());
        QVERIFY(!showAll->isEnabled());
        QVERIFY(!showAll->isChecked());
        QVERIFY(!view->grid()->isVisible());
    }

    void tileShowsTheTrimAndTheSavedMark_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::newRow("light") << QColor(0xf0, 0xf0, 0xf0);
        QTest::newRow("dark") << QColor(0x28, 0x28, 0x28);
    }

    // The kept rectangle outlined on the thumbnail, the margins dimmed on a
    // dark window, and the saved mark once the item is saved.
    void tileShowsTheTrimAndTheSavedMark()
    {
        QFETCH(QColor, window);
        // Starts from the view's palette to keep the accent as its highlight; only the window and
        // base colours differ between the data rows.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Base, window);
        CropModel* model = view->model();
        QueueListModel rows(model);
        QueueGridDelegate delegate(model);
        const QModelIndex index = rows.index(3);
        // Paints the tile afresh on each call, so the call after the save shows the item as it is
        // then. The canvas is white in both themes; the delegate learns of the theme from the
        // palette alone.
        const auto paint = [&] {
            QImage canvas(QueueGridDelegate::kTileWidth, QueueGridDelegate::kTileHeight,
                          QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QStyleOptionViewItem option;
            option.rect = canvas.rect();
            option.palette = palette;
            option.state = QStyle::State_Enabled;
            QPainter painter(&canvas);
            delegate.paint(&painter, option, index);
            return canvas;
        };
        const QueueGridDelegate::Layout parts = QueueGridDelegate::layout(
            QRectF(0, 0, QueueGridDelegate::kTileWidth, QueueGridDelegate::kTileHeight));
        // A 200 × 100 image keeps 120 × 60 from (40, 20): on a 128 × 64
        // thumbnail, 76.8 × 38.4 from (25.6, 12.8) of the drawn image.
        const QRectF target = QueueRowDelegate::fitted(QSizeF(128, 64), parts.thumbnail);
        const QRectF kept =
            QueueGridDelegate::keptOnThumbnail(QRect(40, 20, 120, 60), QSizeF(200, 100), target);
        const QImage before = paint();
        // One pixel below the kept rectangle's top edge and half way along it, within the
        // outline's stroke.
        const QPoint outline(int(kept.center().x()), int(kept.top()) + 1);
        QCOMPARE(QColor(before.pixel(outline)), kAccent);
        // Inside: the artwork as drawn; outside it, within the image: the
        // margin, lighter than the art.
        const QColor art = before.pixel(kept.center().toPoint());
        // Four pixels in from the image's corner is still margin, as the kept part starts 25.6
        // across and 12.8 down at the scale above.
        const QColor margin = before.pixel(QPoint(int(target.left()) + 4, int(target.top()) + 4));
        QVERIFY(margin != kAccent);
        QVERIFY(margin.lightness() > art.lightness());
        // The white margin, dimmed towards a dark window.
        if (window.lightness() < 128)
            QVERIFY(margin.lightness() < 200);
        // The kept size is written below the thumbnail.
        const QRect sizeLine = parts.size.toRect();
        // Looks along the middle of the line for a pixel that is no longer the canvas's white, and
        // stops at the first.
        bool written = false;
        for (int x = sizeLine.left(); x <= sizeLine.right() && !written; ++x)
            written = before.pixel(x, sizeLine.center().y()) != qRgb(255, 255, 255);
        QVERIFY(written);
        const QPoint markCentre = parts.mark.center().toPoint();
        // Kept from the unsaved tile, to be compared with the same spot after the save.
        const QColor unsaved = before.pixel(markCentre);

        // The tile under test shows item 3, so that is the item to make active and save.
        model->select(model->items()[3].id);
        model->saveOverOriginal();
        // A save finishes after the call that starts it, so its end is waited for before the
        // item's state is read.
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QTRY_VERIFY(model->items()[3].saved);
        QVERIFY(index.data(QueueListModel::SavedRole).toBool());
        QVERIFY(QColor(paint().pixel(markCentre)) != unsaved);
    }

    // An image without artwork is flagged in its tile as in its row.
    void tileMarksAFlaggedItem()
    {
        const QString blank = dir->filePath(QStringLiteral("blank.png"));
        QImage white(200, 100, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(blank));
        CropModel* model = view->model();
        QVERIFY(ModelFixtures::open(*model, {blank}));
        // The blank image comes last, at row kCount, behind the rows 0 to 13 from init.
        QCOMPARE(model->items().size(), kCount + 1);
        QueueListModel rows(model);
        QueueGridDelegate delegate(model);
        const auto flagAt = [&](int row) {
            QImage canvas(QueueGridDelegate::kTileWidth, QueueGridDelegate::kTileHeight,
                          QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QStyleOptionViewItem option;
            option.rect = canvas.rect();
            option.palette = view->palette();
            QPainter painter(&canvas);
            delegate.paint(&painter, option, rows.index(row));
            // Painting has to end before the canvas is read back below.
            painter.end();
            const QRectF flag = QueueGridDelegate::layout(QRectF(canvas.rect())).flag;
            return QColor(canvas.pixel(flag.center().toPoint() + QPoint(0, 3)));
        };
        QVERIFY(!rows.index(kCount).data(QueueListModel::FlagRole).toString().isEmpty());
        // An ordinary item as the control: it has no flag, and its tile gives the colour to
        // compare with.
        QVERIFY(rows.index(0).data(QueueListModel::FlagRole).toString().isEmpty());
        const QColor flagged = flagAt(kCount);
        const QColor plain = flagAt(0);
        QVERIFY2(flagged != plain, qPrintable(flagged.name()));
        // Only the hue is held to, more red than blue, so that the exact shade can change.
        QVERIFY(flagged.red() > flagged.blue());
    }

private:
    // Optional, because QTest runs all tests on one object and each test needs a new folder and
    // view.
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    // Declared after dialogs, whose address it is given, so that it is destroyed before them.
    std::optional<ContentView> view;
};

TRIMLET_TEST(QueueGridTest)
#include "QueueGridTest.moc"
