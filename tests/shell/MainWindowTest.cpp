// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainWindow.h"

#include "ControlsPanel.h"
#include "HeaderView.h"
#include "imagefile/JpegCrop.h"
#include "ImageFixtures.h"
#include "ImagePreview.h"
#include "model/CoreCount.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "PreviewArea.h"
#include "QueueDrawer.h"
#include "SlideContainer.h"
#include "TestRunner.h"
#include "ui/ContentView.h"
#include "ui/WindowActions.h"
#include "UrlCatcher.h"

#include <cstdio>
#include <optional>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVariantAnimation>
#include <QWindow>

namespace {

// Delivers a drag and drop to the widget as the window system would.
struct DragResult
{
    bool enterAccepted = false;
    // Read between the enter and the drop, while the drag is over the window. It stays false when
    // the enter was refused.
    bool targetedWhileOver = false;
    // Also false when no drop was sent at all, which is the case after a refused enter.
    bool dropAccepted = false;
    // What the window told the source it takes, at each step.
    Qt::DropAction enterAction = Qt::IgnoreAction;
    // Holds the move event's action only if that event was accepted. A refused event can still
    // carry the action the source proposed, so taking it unchecked would look like consent.
    Qt::DropAction moveAction = Qt::IgnoreAction;
    // Unlike the move action, this is copied without a look at acceptance, so read it together
    // with dropAccepted.
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// The source offers the actions given; the modifiers pick the one it
// proposes, as a file manager's do (Shift proposes a move).
DragResult dragAndDrop(ContentView& view, QWidget* target, const QList<QUrl>& urls,
                       const QString& text = {}, Qt::DropActions offered = Qt::CopyAction,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The events keep only a pointer to this object, which lives until the function returns. The
    // view therefore has to take the paths out during the drop and cannot come back for them
    // later.
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const QPoint at = target->rect().center();
    DragResult result;
    // The enter has to come first: Qt offers it to the target and then to its parents, and sends
    // the later move and drop to the widget that accepted it. That is how a drop aimed at a child
    // can end up in the view.
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    result.enterAction = enter.dropAction();
    // A refused enter ends the run here. No move or drop is sent and the remaining fields keep
    // their defaults, so a caller sees dropAccepted as false.
    if (!result.enterAccepted)
        return result;
    // Has to be read before the drop is sent, because the drop ends the targeted state again.
    result.targetedWhileOver = view.isTargeted();
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    result.moveAction = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    QDropEvent drop(at, offered, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    result.dropAction = drop.dropAction();
    return result;
}

QUrl fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

// Drives a real MainWindow through its menus, shortcuts, widgets and drops, and checks the outcome
// in the CropModel, in the widgets and in the files on disk. Each test function and each data row
// gets a new folder and window from init() and loses them in cleanup(). Opening and saving finish
// later than the call that starts them, so tests wait for a signal or a ModelFixtures helper
// before they look at a result. Animations are moved by hand instead of being waited for.
class MainWindowTest : public QObject
{
    Q_OBJECT

public:
    // Catches the pages the window asks the desktop to open.
    Q_INVOKABLE void openUrl(const QUrl& url) { opened << url; }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row, so the queue
    // starts empty and the files are as written here, whatever the test before did to them.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        // Each picture is 40×30 with a 20×10 subject at (5, 5), which is why a plain save of a.png
        // is expected to give 20×10 later on. Tests that need a milder trim write the files again.
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(ModelFixtures::writeFramed(dir->filePath(name), {40, 30}, {5, 5, 20, 10}));
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        for (const char* name : {"folder/x.png", "folder/y.png"})
            QVERIFY(ModelFixtures::writeFramed(dir->filePath(name), {40, 30}, {5, 5, 20, 10}));
        window.emplace(&dialogs, Features{});
        opened.clear();
        // The handler is looked up by its name, so openUrl has to stay invokable and keep its
        // signature. With it in place, https links land in the opened list and no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }

    // Runs after a failed test too. The window is destroyed before the folder, so the files are
    // not removed from under a model that may still be using them.
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        window.reset();
        dir.reset();
    }

    void startsAsOneWindowOfItsSize()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Trimlet"));
        window->show();
        // Calling operator->() on the optional gives the plain MainWindow pointer that the wait
        // needs.
        QVERIFY(QTest::qWaitForWindowExposed(window.operator->()));
        QCOMPARE(window->contentView()->size(), QSize(720, 540));
        // Far below the minimum on purpose: the content must stay at least 480×360 whatever size
        // is asked for.
        window->resize(200, 100);
        QVERIFY(window->contentView()->width() >= 480);
        QVERIFY(window->contentView()->height() >= 360);
        // Nothing in the menus makes a second window.
        for (QAction* action : window->findChildren<QAction*>())
            QVERIFY2(action->shortcut() != QKeySequence(QKeySequence::New),
                     qPrintable(action->text()));
    }

    // The one window is what keeps the program running.
    void closingQuits()
    {
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));
    }

    // The title names the image shown, as the task bar and the window
    // switcher show it; Qt would take "[*]" in a name for its modified mark.
    void titleNamesTheActiveImage_data()
    {
        // Only a name is needed: the test body writes a picture under it and opens that.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("photo.png");
        QTest::newRow("modified mark") << QStringLiteral("draft[*].png");
        QTest::newRow("spaces and accents") << QStringLiteral("Été 2026 (1).png");
    }

    void titleNamesTheActiveImage()
    {
        QFETCH(QString, name);
        QVERIFY(ModelFixtures::writeFramed(dir->filePath(name), {40, 30}, {5, 5, 20, 10}));
        CropModel* model = window->contentView()->model();
        QVERIFY(ModelFixtures::open(*model, {dir->filePath(name)}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.operator->()));
        // The title is read from the native window, which exists once the window is shown, and not
        // from windowTitle(). Qt resolves its "[*]" placeholder on the way to the native title, so
        // only there would draft[*].png lose part of its name.
        QCOMPARE(window->windowHandle()->title(), name + QStringLiteral(" — Trimlet"));
    }

    void titleFollowsTheActiveImage()
    {
        CropModel* model = window->contentView()->model();
        QVERIFY(ModelFixtures::open(*model, paths({"a.png", "folder/x.png"})));
        QCOMPARE(window->windowTitle(), QStringLiteral("a.png — Trimlet"));
        // Selecting another item changes the title without any file being opened. Only the file
        // name appears, so folder/x.png shows as x.png.
        model->select(model->items().at(1).id);
        QCOMPARE(window->windowTitle(), QStringLiteral("x.png — Trimlet"));
        while (!model->items().isEmpty())
            model->remove(model->items().constFirst().id);
        // With the queue empty there is no image to name, and the title goes back to what it was
        // at the start.
        QCOMPARE(window->windowTitle(), QStringLiteral("Trimlet"));
    }

    void regionsFollowTheQueue_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("sliderRow");
        QTest::newRow("empty") << QStringList{} << false << false << false;
        // The header and the slider row need one image, the drawer a second one, so this row is
        // the only one where the expected values differ from each other.
        QTest::newRow("one image") << QStringList{"a.png"} << false << true << true;
        QTest::newRow("several") << QStringList{"a.png", "b.png", "c.png"} << true << true << true;
    }

    void regionsFollowTheQueue()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, drawer);
        QFETCH(bool, header);
        QFETCH(bool, sliderRow);
        ContentView* view = window->contentView();
        if (!names.isEmpty())
            QVERIFY(ModelFixtures::open(*view->model(), paths(names)));
        // Opening starts the slides; they are run to their end here so that the fractions below
        // are exactly 0 or 1.
        settle(view);
        // The window is never shown in this test, so isVisible() would be false throughout.
        // isVisibleTo() asks instead whether the widget would show if the given ancestor did.
        QCOMPARE(view->drawerSlide()->isShown(), drawer);
        QCOMPARE(view->drawerSlide()->isVisibleTo(view), drawer);
        QCOMPARE(view->drawerSlide()->fraction(), drawer ? 1.0 : 0.0);
        QCOMPARE(view->headerSlide()->isShown(), header);
        QCOMPARE(view->controls()->findChild<QWidget*>("sliderRow")->isVisibleTo(view->controls()),
                 sliderRow);
        const WindowActions* actions = view->actions();
        // The header column doubles as "there is an active image", the same condition that turns
        // both save commands on. Open is expected to be enabled in every row.
        QCOMPARE(actions->saveOverOriginal()->isEnabled(), header);
        QCOMPARE(actions->saveAsNew()->isEnabled(), header);
        QVERIFY(actions->open()->isEnabled());
        // The menu items and the buttons are one state.
        for (const char* name : {"saveOverOriginal", "saveAsNew"})
            QCOMPARE(view->controls()->findChild<QPushButton*>(name)->isEnabled(), header);
    }

    // The drawer slides in over its 0.18 s once a second image arrives.
    void drawerSlidesIn()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.operator->()));
        ContentView* view = window->contentView();
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png"})));
        // Opened in a call of its own, after the first image: the drawer's slide starts with the
        // step from one image to two.
        QVERIFY(ModelFixtures::open(*view->model(), paths({"b.png"})));
        QVariantAnimation* slide = view->drawerSlide()->animation();
        QCOMPARE(slide->duration(), 180);
        // Paused and set by hand, the animation does not depend on how fast the machine is. At 90
        // of 180 ms the fraction may follow any easing curve as long as it is clearly between the
        // ends; at 180 ms it has to be exactly 1.
        slide->pause();
        slide->setCurrentTime(90);
        QVERIFY(view->drawerSlide()->fraction() > 0.2 && view->drawerSlide()->fraction() < 0.8);
        slide->setCurrentTime(180);
        QCOMPARE(view->drawerSlide()->fraction(), 1.0);
    }

    // At the narrowest, the window grows past its 480 rather than cut off
    // the buttons when the drawer comes in beside them.
    void drawerBesideTheButtonsKeepsThemWhole()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.operator->()));
        // The request is narrower than the window allows, so it lands on the minimum width. The
        // waiting comparison below gives the window time to take its new size.
        window->resize(200, 200);
        ContentView* view = window->contentView();
        QTRY_COMPARE(view->width(), 480);
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png", "b.png"})));
        settle(view);
        // A button counts as whole when it is at least as wide as its minimum hint, so its label
        // is not squeezed, and when its rectangle, mapped into the view's coordinates, lies
        // entirely inside the view.
        const auto whole = [view](const QPushButton* button) {
            const QRect at(button->mapTo(view, QPoint()), button->size());
            return button->width() >= button->minimumSizeHint().width() &&
                   view->rect().contains(at);
        };
        // The layout may need further passes of the event loop after the drawer came in, so each
        // button is checked repeatedly until it fits or the time runs out.
        for (const char* name : {"open", "saveAsNew", "saveOverOriginal"})
            QTRY_VERIFY2(whole(view->controls()->findChild<QPushButton*>(name)), name);
        QVERIFY(view->height() >= 360);
    }

    // The drop zone gives way to the first image with a 0.18 s cross-fade.
    void dropZoneFadesIntoTheImage()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.operator->()));
        PreviewArea* area = window->contentView()->previewArea();
        // The window is already shown at this point, so a hidden overlay means that no fade is
        // running and not merely that nothing is on screen yet.
        QVERIFY(!area->switchOverlay()->isVisible());
        QVERIFY(ModelFixtures::open(*window->contentView()->model(), paths({"a.png"})));
        QVariantAnimation* fade = area->switchFade();
        QCOMPARE(fade->duration(), 180);
        QVERIFY(area->switchOverlay()->isVisible());
        // Held halfway by hand, as the drawer's slide is. The range only asks for a value between
        // the ends, so it holds whichever way the fade counts.
        fade->pause();
        fade->setCurrentTime(90);
        QVERIFY(fade->currentValue().toReal() > 0.2 && fade->currentValue().toReal() < 0.8);
        // The end of a paused animation stops it, and finishes the fade.
        fade->setCurrentTime(180);
        QTRY_VERIFY(!area->switchOverlay()->isVisible());
        QVERIFY(area->imagePreview()->isVisible());
    }

    void dropsOpenInDropOrder()
    {
        ContentView* view = window->contentView();
        // The order c, a, b is not alphabetical, so any sorting between the drop and the queue
        // would show in the final comparison.
        const DragResult result =
            dragAndDrop(*view, view,
                        {fileUrl(dir->filePath("c.png")), fileUrl(dir->filePath("a.png")),
                         fileUrl(dir->filePath("b.png"))});
        QVERIFY(result.enterAccepted);
        QVERIFY(result.targetedWhileOver);
        QVERIFY(result.dropAccepted);
        QVERIFY(!view->isTargeted());
        // The spy is made only after the drop, and wait() counts just the signals that come once
        // it has started. Both rely on the drop starting the open and returning before
        // openFinished is emitted.
        QSignalSpy finished(view->model(), &CropModel::openFinished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(names(*view->model()), (QStringList{"c.png", "a.png", "b.png"}));
    }

    void dropOfAFolderExpandsIt()
    {
        ContentView* view = window->contentView();
        QVERIFY(dragAndDrop(*view, view, {fileUrl(dir->filePath("folder"))}).dropAccepted);
        QSignalSpy finished(view->model(), &CropModel::openFinished);
        QVERIFY(finished.wait(30000));
        // The two pictures inside take the folder's place, x before y; the folder is no item
        // itself.
        QCOMPARE(names(*view->model()), (QStringList{"x.png", "y.png"}));
    }

    // Text, web addresses and another machine's files are not ours to open.
    void dragsWithoutLocalFilesAreRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text") << QList<QUrl>{} << QStringLiteral("hello");
        // The address ends in .png, so a check of the extension alone would let it through. It is
        // the https scheme that rules it out.
        QTest::newRow("web address")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a.png"))} << QString();
        // This one does have the file scheme; the host in it marks the file as another machine's.
        QTest::newRow("remote file")
            << QList<QUrl>{QUrl(QStringLiteral("file://elsewhere/tmp/a.png"))} << QString();
    }

    void dragsWithoutLocalFilesAreRefused()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        ContentView* view = window->contentView();
        // Both spies are in place before the drag, so that even a short change of state during it
        // is counted.
        QSignalSpy targeted(view, &ContentView::targetedChanged);
        QSignalSpy progress(view->model(), &CropModel::openProgressChanged);
        const DragResult result = dragAndDrop(*view, view, urls, text);
        QVERIFY(!result.enterAccepted);
        QCOMPARE(targeted.count(), 0);
        // There is no signal to wait for when nothing should happen. The event loop runs for 50 ms
        // so that an open started by mistake has a chance to report progress before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(progress.count(), 0);
        QVERIFY(view->model()->items().isEmpty());
    }

    // A file manager deletes what a drop took as a move: whatever the source
    // proposes, the window takes a copy, or nothing when it offers none.
    void dropsTakeOnlyACopy_data()
    {
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::newRow("copy proposed")
            << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers() << true;
        QTest::newRow("move proposed") << (Qt::CopyAction | Qt::MoveAction)
                                       << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        // Ctrl together with Shift is Qt's combination for proposing a link, and it can only be
        // proposed when the source offers it, hence the LinkAction among the offered actions.
        QTest::newRow("link proposed")
            << (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << true;
        // Copy is not among the offered actions, so there is nothing the window may answer with
        // and the drag has to be refused from the start.
        QTest::newRow("move only")
            << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers() << false;
    }

    void dropsTakeOnlyACopy()
    {
        QFETCH(Qt::DropActions, offered);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, taken);
        ContentView* view = window->contentView();
        const QString path = dir->filePath("a.png");
        const DragResult result = dragAndDrop(*view, view, {fileUrl(path)}, {}, offered, modifiers);
        QCOMPARE(result.enterAccepted, taken);
        QCOMPARE(result.targetedWhileOver, taken);
        if (!taken) {
            // Dropped all the same, as a source may: still refused.
            QMimeData data;
            data.setUrls({fileUrl(path)});
            QDropEvent drop(view->rect().center(), offered, &data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(view, &drop);
            QVERIFY(!drop.isAccepted());
            QTest::qWait(50);
            QVERIFY(!view->model()->openProgress());
            QVERIFY(view->model()->items().isEmpty());
            return;
        }
        // Each of the three events carries its own action back to the source, so all three are
        // checked. One left at the proposed move would be enough to tell the source that its file
        // was moved.
        QCOMPARE(result.enterAction, Qt::CopyAction);
        QCOMPARE(result.moveAction, Qt::CopyAction);
        QVERIFY(result.dropAccepted);
        QCOMPARE(result.dropAction, Qt::CopyAction);
        QSignalSpy finished(view->model(), &CropModel::openFinished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(names(*view->model()), QStringList{"a.png"});
        QVERIFY(QFileInfo::exists(path));
    }

    // Percent-escapes are bytes: a name that is not UTF-8 stays that file.
    void droppedNamesKeepTheirBytes()
    {
        QMimeData data;
        // A lone 0xE9 byte is not valid UTF-8. Decoded plainly it would turn into U+FFFD, and the
        // path would no longer lead to the file; the last check of this test looks for that
        // character. The second name shows that ordinary escapes are still resolved.
        data.setUrls({QUrl(QStringLiteral("file:///tmp/caf%E9.png")),
                      QUrl(QStringLiteral("file:///tmp/a%20b.png"))});
        const QStringList paths = ContentView::localPaths(&data);
        QCOMPARE(paths.size(), 2);
        QCOMPARE(paths.at(1), QStringLiteral("/tmp/a b.png"));
        QCOMPARE(QFile::encodeName(paths.at(1)), QByteArray("/tmp/a b.png"));
        QVERIFY(!paths.at(0).contains(QChar(0xFFFD)));
    }

    // The drawer is part of the window's drop target too.
    void dropOnTheDrawerReachesTheWindow()
    {
        ContentView* view = window->contentView();
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png", "b.png"})));
        settle(view);
        QListView* list = view->drawer()->findChild<QListView*>();
        QVERIFY(list);
        // Aimed at the list's viewport, which is what lies under the pointer there. The list must
        // not keep the drop for itself, or c.png would never join the queue.
        QVERIFY(
            dragAndDrop(*view, list->viewport(), {fileUrl(dir->filePath("c.png"))}).dropAccepted);
        QSignalSpy finished(view->model(), &CropModel::openFinished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(names(*view->model()), (QStringList{"a.png", "b.png", "c.png"}));
    }

    void keptAreaControls_data()
    {
        // Each row pairs a control with a file on which it makes a difference. The test waits for
        // the kept rectangle to change, so a file the control leaves alone would make it time out.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("file");
        QTest::newRow("margin") << QStringLiteral("margin") << QStringLiteral("a.png");
        QTest::newRow("background") << QStringLiteral("background") << QStringLiteral("grey.png");
        QTest::newRow("keep JPEG quality")
            << QStringLiteral("keepJpegQuality") << QStringLiteral("photo.jpg");
    }

    // Each control of what is kept moves the header's second size and the
    // preview's outline to the new rectangle, and the save writes it.
    void keptAreaControls()
    {
        QFETCH(QString, control);
        QFETCH(QString, file);
        QVERIFY(ImageFixtures::write(
            ImageFixtures::framed({40, 30}, {5, 5, 20, 10}, QColor(0x20, 0x20, 0x20)),
            dir->filePath("grey.png"), "png"));
        // The subject starts at (21, 19), off the 8-pixel grid of JPEG blocks. To contain it and
        // still begin on the grid, the left and top edges have to move out, to 16 and 16 or
        // further, so turning the option on visibly changes the rectangle.
        QVERIFY(
            ImageFixtures::writeJpeg(ImageFixtures::framed({100, 80}, {21, 19, 50, 40}, Qt::white),
                                     dir->filePath("photo.jpg"), 95));
        // Taken before anything is saved, because the save below overwrites this file and the JPEG
        // row needs the old bytes for its comparison.
        const QByteArray source = ImageFixtures::readAll(dir->filePath(file));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.operator->()));
        ContentView* view = window->contentView();
        CropModel* model = view->model();
        QVERIFY(ModelFixtures::open(*model, paths({file})));
        // Awaited before the first rectangle is noted, so that a later change comes from the
        // control and not from the image still loading.
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        settle(view);
        ImagePreview* preview = view->previewArea()->imagePreview();
        QTRY_VERIFY(preview->isRevealed());
        // Jumps the outline to the end of its animation. It is needed twice, once for the first
        // outline and again after the control has changed the rectangle, since an outline on its
        // way would match neither.
        const auto finishOutline = [preview] {
            preview->focusAnimation()->pause();
            preview->focusAnimation()->setCurrentTime(preview->focusAnimation()->duration());
        };
        finishOutline();
        const QRectF before = *model->activeKeptRect();

        ControlsPanel* controls = view->controls();
        if (control == QStringLiteral("margin")) {
            controls->findChild<QSpinBox*>("margin")->setValue(2);
        } else if (control == QStringLiteral("background")) {
            // A key press changes the choice the way a user does. Setting the index from code
            // would not emit the combo box's activated signal.
            QTest::keyClick(controls->findChild<QComboBox*>("background"), Qt::Key_Down);
        } else {
            QAction* keep = view->actions()->keepJpegQuality();
            QVERIFY(window->fileMenu()->actions().contains(keep));
            QVERIFY(controls->findChild<QCheckBox*>("keepJpegQuality")->isVisible());
            keep->trigger();
        }
        // The new rectangle may arrive after the control has returned, so the change is waited for
        // before its value is read.
        QTRY_VERIFY(*model->activeKeptRect() != before);
        const QRect kept = model->activeKeptRect()->toRect();
        // A margin of 2 grows the subject at (5, 5) of 20×10 by two pixels on each side: the
        // corner moves to (3, 3) and the size becomes 20 + 4 by 10 + 4, which is 24×14.
        if (control == QStringLiteral("margin"))
            QCOMPARE(kept, QRect(3, 3, 24, 14));
        else if (control == QStringLiteral("background"))
            QCOMPARE(kept, QRect(5, 5, 20, 10));
        else
            QVERIFY(kept.contains(before.toRect()) && kept.left() % 8 == 0 && kept.top() % 8 == 0);
        // The header has to show the new size as text, "24×14" in the margin row.
        QCOMPARE(view->header()->content().dimensions->trimmed,
                 QStringLiteral("%1×%2").arg(kept.width()).arg(kept.height()));
        // The outline sits on the rectangle, in the preview's scale.
        finishOutline();
        const QRectF fitted = preview->fittedRect();
        // k is the number of preview units per image pixel. If a 40-pixel-wide image were fitted
        // to a width of 400, k would be 10, and a kept rectangle of (3, 3) and 24×14 would be
        // outlined 30 units in from the fitted corner, at 240×140.
        const qreal k = fitted.width() / model->active()->width();
        const QRectF outline(fitted.x() + k * kept.x(), fitted.y() + k * kept.y(), k * kept.width(),
                             k * kept.height());
        QCOMPARE(preview->focusRect(), outline);

        view->actions()->saveOverOriginal()->trigger();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(QImage(dir->filePath(file)).size(), kept.size());
        if (control == QStringLiteral("keepJpegQuality")) {
            // The same cut is made straight from the old JPEG data and compared byte for byte. A
            // save that decoded the picture and encoded it again would have the right size but
            // other bytes.
            const auto cut = ImageFile::JpegCrop::crop(source, kept);
            QVERIFY(cut);
            QCOMPARE(ImageFixtures::readAll(dir->filePath(file)), cut->bytes);
        }
    }

    void menusHoldTheirCommands()
    {
        const QStringList file = texts(window->fileMenu());
        // texts() leaves separators out, so this fixes the commands and their order but not how
        // they are grouped. The ampersands are part of the action texts.
        QCOMPARE(file, (QStringList{"Open…", "Open Folder…", "Save Over Original", "Save as New…",
                                    "Save All Over Originals", "Save All as &New…",
                                    "Keep JPEG Quality", "&Quit"}));
        const WindowActions* actions = window->contentView()->actions();
        QCOMPARE(actions->open()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(actions->openFolder()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
        QCOMPARE(actions->saveOverOriginal()->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(actions->saveAsNew()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(actions->saveAllOverOriginals()->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        QCOMPARE(actions->saveAllAsNew()->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Alt+Shift+S")));
        QCOMPARE(window->quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(texts(window->helpMenu()),
                 (QStringList{"Trimlet Help", "Check for Updates…", "About Trimlet"}));
        QCOMPARE(window->helpAction()->shortcut(), QKeySequence(QStringLiteral("F1")));
        QVERIFY(window->checkForUpdatesAction()->isEnabled());
        QCOMPARE(texts(window->editMenu()), (QStringList{"Undo Save", "Same Crop for All"}));
        QCOMPARE(actions->undoSave()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        // A check action, the model's state in both ways.
        QAction* same = actions->sameCrop();
        // Off to begin with; the lines after it switch it on through the action and off through
        // the model, so a link that works in one direction only would fail.
        QVERIFY(same->isCheckable() && same->isEnabled() && !same->isChecked());
        CropModel* model = window->contentView()->model();
        same->trigger();
        QVERIFY(model->sameCrop());
        model->setSameCrop(false);
        QVERIFY(!same->isChecked());
        QCOMPARE(texts(window->viewMenu()), (QStringList{"Show All", "Actual Pixels"}));
        QCOMPARE(actions->showAll()->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QVERIFY(actions->showAll()->isCheckable());
        QCOMPARE(actions->actualPixels()->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
        QVERIFY(actions->actualPixels()->isCheckable());
        // Edit and View follow File, and More Apps sits before Help.
        const QList<QAction*> top = window->menuBar()->actions();
        QCOMPARE(top.size(), 5);
        QCOMPARE(top.at(1)->menu(), window->editMenu());
        QCOMPARE(top.at(2)->menu(), window->viewMenu());
        QCOMPARE(top.at(3)->menu(), window->moreAppsMenu());
        QCOMPARE(top.at(4)->menu(), window->helpMenu());
    }

    // Ctrl+Shift+O asks for a folder and queues its images, as a drop of
    // it would; with the queue empty as with images in it.
    void ctrlShiftOOpensAFolder()
    {
        window->show();
        // Qt matches window shortcuts only in the active window, so it is not enough here that the
        // window is exposed.
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        QVERIFY(view->actions()->openFolder()->isEnabled());
        // The reply is queued before the key press because the dialog is asked for while the key
        // is being handled: the call count is already 1 on the line after it.
        dialogs.folderReplies.push_back(dir->filePath("folder"));
        QSignalSpy finished(view->model(), &CropModel::openFinished);
        QTest::keyClick(window.operator->(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs.folderCalls, 1);
        QVERIFY(finished.wait(30000));
        QCOMPARE(names(*view->model()), (QStringList{"x.png", "y.png"}));
        QVERIFY(view->actions()->openFolder()->isEnabled());
        // Cancelled, it changes nothing.
        window->fileMenu()->actions().at(1)->trigger();
        // The single queued reply was used up by the first call, so this one finds none and counts
        // as cancelled. The dialog was asked for all the same, which the count shows.
        QCOMPARE(dialogs.folderCalls, 2);
        QCOMPARE(names(*view->model()), (QStringList{"x.png", "y.png"}));
    }

    void saveItemsFollowTheActiveImage()
    {
        ContentView* view = window->contentView();
        const WindowActions* actions = view->actions();
        QVERIFY(!actions->saveOverOriginal()->isEnabled());
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png"})));
        QVERIFY(actions->saveOverOriginal()->isEnabled());
        // The commands must go off again when the last image leaves, and not just be off at the
        // start.
        view->model()->remove(*view->model()->activeID());
        QVERIFY(!actions->saveOverOriginal()->isEnabled());
        QVERIFY(!actions->saveAsNew()->isEnabled());
    }

    // Ctrl+S saves over the original, and does nothing without an image.
    void ctrlSSaves()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        QTest::keyClick(window.operator->(), Qt::Key_S, Qt::ControlModifier);
        // Nothing should be running here. The wait lets a save started by mistake finish first, so
        // that a missing confirmation really means that none took place.
        QVERIFY(ModelFixtures::waitForSaves(*view->model()));
        QVERIFY(!view->model()->saveConfirmation());
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png"})));
        QTest::keyClick(window.operator->(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(ModelFixtures::waitForSaves(*view->model()));
        QCOMPARE(view->model()->saveConfirmation(),
                 std::optional<QString>(QStringLiteral("a.png")));
        QCOMPARE(QImage(dir->filePath("a.png")).size(), QSize(20, 10));
    }

    // Ctrl+Alt+S saves the queue while the window stays free: the line
    // counts, the queue can be walked, and Cancel leaves the rest.
    void ctrlAltSSavesTheQueue()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        CropModel* model = view->model();
        const WindowActions* actions = view->actions();
        QVERIFY(!actions->saveAllOverOriginals()->isEnabled());
        QVERIFY(!actions->saveAllAsNew()->isEnabled());
        // Half of each is art: a trim that Save All does not leave for a look.
        // One file is written on each core at once: two more wait their turn.
        const int writing = coreCount();
        // The list is filled up until two more files are queued than can be written at once. With
        // four cores that gives a, b, c, x3, x4 and x5: six names, four written together and two
        // waiting.
        QStringList names{"a.png", "b.png", "c.png"};
        while (names.size() < writing + 2)
            names << QStringLiteral("x%1.png").arg(names.size());
        for (const QString& name : std::as_const(names))
            QVERIFY(ModelFixtures::writeFramed(dir->filePath(name), {40, 30}, {5, 5, 30, 20}));
        QVERIFY(ModelFixtures::open(*model, paths(names)));
        QVERIFY(actions->saveAllOverOriginals()->isEnabled());
        QVERIFY(actions->saveAllAsNew()->isEnabled());
        // All the files hold the same picture written the same way, so the bytes of b.png stand
        // for the original of any of them in the comparison after the cancel.
        const QByteArray original = ImageFixtures::readAll(dir->filePath("b.png"));
        // Together these stop the writers at a known point: each one reports on "entered" that it
        // is about to write and then waits on "go" until the test lets it continue.
        QSemaphore entered, go;
        const int total = int(names.size());
        // A failed check returns from the test at once. Without this guard the writers would then
        // wait forever, and destroying the window could hang. Releasing more than is needed does
        // no harm.
        const auto release = qScopeGuard([&] { go.release(total); });
        model->setBeforeWriting([&] {
            entered.release();
            go.acquire();
        });

        QTest::keyClick(window.operator->(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        // Returns once one write per core has reached the gate. From here until "go" is released
        // nothing finishes, so the text and buttons checked below cannot change under the test.
        QVERIFY(entered.tryAcquire(writing, 60000));
        auto* text = window->findChild<QLabel*>(QStringLiteral("statusText"));
        auto* cancel = window->findChild<QToolButton*>(QStringLiteral("cancelSaveAll"));
        QVERIFY(text && cancel);
        // No file is finished yet, so the line counts the first one: "Saving 1 of 6…" with four
        // cores.
        QCOMPARE(text->text(), QStringLiteral("Saving 1 of %1…").arg(total));
        QVERIFY(cancel->isVisible());
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("openProgress"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->accessibleName(), QStringLiteral("Saving progress"));
        QVERIFY(!actions->saveAllOverOriginals()->isEnabled());
        QVERIFY(!actions->saveAllAsNew()->isEnabled());
        QTest::keyClick(window.operator->(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(2));

        // Cancel has to come before the writers are let go. The other way round, a core that
        // became free could start on one of the two waiting files.
        QTest::mouseClick(cancel, Qt::LeftButton);
        go.release(total);
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QTRY_VERIFY(!cancel->isVisible());
        // The files already at the gate are still written in full, and the two behind them are
        // reported as cancelled.
        QCOMPARE(text->text(), Sentences::savedAll({writing, 0, 0, 0, 2}));
        QCOMPARE(QImage(dir->filePath("a.png")).size(), QSize(30, 20));
        for (const QString& name : names.sliced(writing))
            QCOMPARE(ImageFixtures::readAll(dir->filePath(name)), original);
        // The image looked at, once saved, gives way to the first left unsaved.
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(std::max(2, writing + 1)));
        // Two files are still unsaved, so both commands are offered again.
        QVERIFY(actions->saveAllOverOriginals()->isEnabled());
        QVERIFY(actions->saveAllAsNew()->isEnabled());
    }

    // Ctrl+Alt+Shift+S asks where once, then saves every unsaved image as
    // a new file beside it and leaves the originals; with all saved, both
    // Save All commands are off.
    void ctrlAltShiftSSavesTheQueueAsNew()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        CropModel* model = view->model();
        const WindowActions* actions = view->actions();
        for (const char* name : {"a.png", "b.png"})
            QVERIFY(ModelFixtures::writeFramed(dir->filePath(name), {40, 30}, {5, 5, 30, 20}));
        QVERIFY(ModelFixtures::open(*model, paths({"a.png", "b.png"})));
        const QByteArray original = ImageFixtures::readAll(dir->filePath("a.png"));
        // Queued before the key press, as the question is asked while the key is handled. One
        // reply has to do for both images; the call count of 1 proves that it is not asked per
        // file.
        dialogs.placeReplies.push_back({NewFilesPlace::Where::NextToEach, {}});

        QTest::keyClick(window.operator->(), Qt::Key_S,
                        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs.placeCalls, 1);
        // Both conditions have to clear, the run as a whole and the writing itself. The limit is a
        // minute, as the default five seconds of the macro could be too short on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!model->saveAllProgress() && !model->saving(), 60000);

        auto* text = window->findChild<QLabel*>(QStringLiteral("statusText"));
        QVERIFY(text);
        QTRY_COMPARE(text->text(), QStringLiteral("Saved 2 images."));
        // The new files take the original's name with "-cropped" added and hold the 30×20 subject.
        for (const char* name : {"a-cropped.png", "b-cropped.png"})
            QCOMPARE(QImage(dir->filePath(name)).size(), QSize(30, 20));
        QCOMPARE(ImageFixtures::readAll(dir->filePath("a.png")), original);
        QVERIFY(model->allSaved());
        QVERIFY(!actions->saveAllAsNew()->isEnabled());
        QVERIFY(!actions->saveAllOverOriginals()->isEnabled());
    }

    void ctrlZUndoesTheSaveAll_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("whole queue") << false;
        QTest::newRow("cancelled midway") << true;
    }

    // Ctrl+Z after Ctrl+Alt+S puts back, in one step, every original the
    // Save All replaced, byte for byte; what it left alone (nothing to trim,
    // a trim that looks wrong, a file changed on disk, those a cancel left)
    // stays as it is.
    void ctrlZUndoesTheSaveAll()
    {
        // The two rows share one body. Without a cancel the writers are never held and the run
        // ends by itself; with it they are stopped at a gate as in ctrlAltSSavesTheQueue().
        QFETCH(bool, cancel);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        CropModel* model = view->model();
        QAction* undo = view->actions()->undoSave();
        auto* text = window->findChild<QLabel*>(QStringLiteral("statusText"));
        auto* cancelButton = window->findChild<QToolButton*>(QStringLiteral("cancelSaveAll"));
        QVERIFY(text && cancelButton);
        // Half of each is art; whole.png is all art, and a.png (from init)
        // would lose 83 %, which looks wrong. For a cancel, one file is
        // written on each core at once and those behind them are left: the
        // cores' worth of plain trims come first.
        const int writing = coreCount();
        QStringList names{"p.png", "q.png"};
        if (cancel)
            while (names.size() < writing + 2)
                names << QStringLiteral("x%1.png").arg(names.size());
        // The special files go last so that a cancel leaves them all. With four cores the list is
        // p, q, x2 to x5, then these three: nine names, of which the first four are written and
        // five are left. Without a cancel it is just the five names.
        names << QStringList{"whole.png", "a.png", "changed.png"};
        for (const QString& name : std::as_const(names))
            if (name != QStringLiteral("whole.png") && name != QStringLiteral("a.png"))
                QVERIFY(ModelFixtures::writeFramed(dir->filePath(name), {40, 30}, {5, 5, 30, 20}));
        QVERIFY(ModelFixtures::writeFramed(dir->filePath("whole.png"), {40, 30}, {0, 0, 40, 30}));
        QVERIFY(ModelFixtures::open(*model, paths(names)));
        // Another program saves changed.png after it was opened.
        QVERIFY(ModelFixtures::writeFramed(dir->filePath(".new.png"), {50, 40}, {2, 3, 30, 20}));
        // std::rename replaces an existing file in one step on POSIX systems, the way many
        // programs save. QFile::rename would refuse because the target exists. Zero means success.
        QCOMPARE(std::rename(QFile::encodeName(dir->filePath(".new.png")).constData(),
                             QFile::encodeName(dir->filePath("changed.png")).constData()),
                 0);
        // Read after the outside change, so that changed.png is compared with what the other
        // program wrote and not with what was opened.
        QMap<QString, QByteArray> before;
        for (const QString& name : std::as_const(names))
            before.insert(name, ImageFixtures::readAll(dir->filePath(name)));
        QSemaphore entered, go;
        const int total = int(names.size());
        // As above, this frees held writers when a check fails early. In the row without a cancel
        // nobody waits and the release has no effect.
        const auto release = qScopeGuard([&] { go.release(total); });
        if (cancel)
            model->setBeforeWriting([&] {
                entered.release();
                go.acquire();
            });

        QTest::keyClick(window.operator->(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        if (cancel) {
            // Only when every writer has reached the gate is it certain which files were started;
            // a cancel any earlier would make the counts depend on timing.
            QVERIFY(entered.tryAcquire(writing, 60000));
            QTest::mouseClick(cancelButton, Qt::LeftButton);
            go.release(total);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model->saveAllProgress() && !model->saving(), 60000);
        // The counts add up to the whole queue. Without a cancel: p and q saved, whole.png with
        // nothing to trim, changed.png reloaded and a.png flagged, five in all. With one: as many
        // saved as there are cores, and the two plain trims left over plus the three special files
        // make five cancelled.
        const Sentences::SaveAllCounts counts =
            cancel ? Sentences::SaveAllCounts{.saved = writing, .cancelled = 5}
                   : Sentences::SaveAllCounts{
                         .saved = 2, .nothingToTrim = 1, .reloaded = 1, .flagged = 1};
        QCOMPARE(text->text(), Sentences::savedAll(counts));
        // Files are taken in queue order, so those written are the names at the front. Everything
        // behind them must still have the bytes noted before the save.
        const QStringList written = names.sliced(0, cancel ? writing : 2);
        for (const QString& name : written)
            QCOMPARE(QImage(dir->filePath(name)).size(), QSize(30, 20));
        for (const QString& name : names.sliced(written.size()))
            QCOMPARE(ImageFixtures::readAll(dir->filePath(name)), before[name]);
        QVERIFY(undo->isEnabled());
        // The same action serves both kinds of undo and changes only its text, so the check after
        // the undo expects the shorter wording back.
        QCOMPARE(undo->text(), QStringLiteral("Undo Save All"));
        QCOMPARE(window->editMenu()->actions().first(), undo);

        QTest::keyClick(window.operator->(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(ModelFixtures::waitForSaves(*model));
        // Goes over all the names, not just those written: the undo must also leave the files
        // alone that the Save All never replaced.
        for (const QString& name : names)
            QCOMPARE(ImageFixtures::readAll(dir->filePath(name)), before[name]);
        QCOMPARE(text->text(), Sentences::putBackAll(written.size(), 0));
        // Those put back are unsaved again; one with nothing to trim stays
        // saved, as the Save All left it.
        for (const CropModel::Item& item : model->items())
            if (written.contains(QFileInfo(item.path).fileName()))
                QVERIFY(!item.saved);
        // One key press undid the whole run, so there is no step left for each single file.
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Undo Save"));
    }

    void stepsThroughTheQueueFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("the slider") << QStringLiteral("tolerance");
        QTest::newRow("the open button") << QStringLiteral("open");
        // Not an object name like the other two: the test body takes the drawer's own list for
        // this value.
        QTest::newRow("the queue list") << QStringLiteral("list");
    }

    // Alt+Right and Alt+Left move through the queue wherever the focus is,
    // and stop at its ends.
    void stepsThroughTheQueueFromAnywhere()
    {
        QFETCH(QString, focus);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png", "b.png", "c.png"})));
        settle(view);
        QWidget* target = focus == QStringLiteral("list") ? view->drawer()->list()
                                                          : view->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        // Focus may arrive later than the call that asks for it, and the row is only worth
        // something if the keys really start from this widget.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        CropModel* model = view->model();
        const WindowActions* actions = view->actions();
        // Positions count from 1, so the first image is active here and there is nothing before
        // it.
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(1));
        QVERIFY(!actions->previousImage()->isEnabled());

        // Sent to the focused widget and not to the window. A slider and a list have uses of their
        // own for the arrow keys, and a press that one of them swallowed would leave the position
        // unchanged.
        const auto press = [&](Qt::Key key) { QTest::keyClick(target, key, Qt::AltModifier); };
        // The presses walk 1, 1, 2, 3, 3, 2: a step past either end stays where it is and does not
        // wrap around.
        press(Qt::Key_Left);
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(1));
        press(Qt::Key_Right);
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(2));
        press(Qt::Key_Right);
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(3));
        QVERIFY(!actions->nextImage()->isEnabled());
        press(Qt::Key_Right);
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(3));
        press(Qt::Key_Left);
        QCOMPARE(model->activePosition(), std::optional<qsizetype>(2));
        // Stepping must not move the focus, or the next press would go to another widget.
        QCOMPARE(QApplication::focusWidget(), target);
    }

    void stepsNeedSomewhereToGo()
    {
        const WindowActions* actions = window->contentView()->actions();
        QVERIFY(!actions->nextImage()->isEnabled());
        QVERIFY(!actions->previousImage()->isEnabled());
        // A lone image is both the first and the last, so neither direction opens up.
        QVERIFY(ModelFixtures::open(*window->contentView()->model(), paths({"a.png"})));
        QVERIFY(!actions->nextImage()->isEnabled());
        QVERIFY(!actions->previousImage()->isEnabled());
        QCOMPARE(actions->nextImage()->shortcut(), QKeySequence(QStringLiteral("Alt+Right")));
        QCOMPARE(actions->previousImage()->shortcut(), QKeySequence(QStringLiteral("Alt+Left")));
    }

    void ctrlWClosesTheWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        QCOMPARE(window->closeAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QTest::keyClick(window.operator->(), Qt::Key_W, Qt::ControlModifier);
        // Closing only has to hide the window here; the object itself stays in the optional until
        // cleanup().
        QTRY_VERIFY(!window->isVisible());
    }

    // Every menu of the bar opens from the keyboard, each by its own letter.
    void menusHaveMnemonics()
    {
        QSet<QChar> letters;
        for (QAction* menu : window->menuBar()->actions()) {
            const QString text = menu->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // indexOf() gives -1 when there is no ampersand, and one at the very end would have no
            // letter after it. Both are ruled out before that letter is read.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            const QChar letter = text.at(amp + 1).toLower();
            // Letters are compared in lower case, as Alt with F is the same key for "F" and "f".
            // Two menus sharing a letter would no longer open directly from the keyboard.
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
        }
        QCOMPARE(window->moreAppsMenu()->title(), QStringLiteral("&More Apps"));
    }

    // Ctrl+Z puts back what Ctrl+S replaced, and is offered only then.
    void ctrlZUndoesTheSave()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.operator->()));
        ContentView* view = window->contentView();
        QAction* undo = view->actions()->undoSave();
        QVERIFY(!undo->isEnabled());
        const QByteArray original = ImageFixtures::readAll(dir->filePath("a.png"));
        QVERIFY(ModelFixtures::open(*view->model(), paths({"a.png"})));
        // Opening an image is not enough to offer an undo; it takes a save that replaced
        // something.
        QVERIFY(!undo->isEnabled());
        QTest::keyClick(window.operator->(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(ModelFixtures::waitForSaves(*view->model()));
        QVERIFY(undo->isEnabled());
        QTest::keyClick(window.operator->(), Qt::Key_Z, Qt::ControlModifier);
        // Putting the file back also runs after the key press has returned, and it is waited for
        // in the same way as a save.
        QVERIFY(ModelFixtures::waitForSaves(*view->model()));
        QCOMPARE(ImageFixtures::readAll(dir->filePath("a.png")), original);
        QVERIFY(!undo->isEnabled());
        QCOMPARE(view->model()->notice(), QStringLiteral("Restored “a.png”."));
    }

    void helpOpensItsPage()
    {
        window->helpAction()->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        // Only the end of the path is fixed, so the page may move to another folder or host
        // without this test changing.
        QVERIFY(opened.first().path().endsWith(QStringLiteral("/apps/trimlet.html")));
    }

    // Without a browser to start, a link says so in the status line rather
    // than do nothing at all.
    void linksSayWhenNoBrowserStarts()
    {
        const CropModel* model = window->contentView()->model();
        UrlCatcher refusing(UrlCatcher::Answer::Refuse);
        // Announced again ahead of each trigger below: one expected refusal for every link.
        UrlCatcher::expectRefusal();
        window->helpAction()->trigger();
        QCOMPARE(model->errorMessage(), std::optional<QString>(QStringLiteral(
                                            "Couldn’t open a web browser for “Trimlet Help”.")));
        for (QAction* category : window->moreAppsMenu()->actions()) {
            for (QAction* entry : category->menu()->actions()) {
                UrlCatcher::expectRefusal();
                entry->trigger();
                // Keeps what comes before the first " — " of the entry's text, so an entry "Name —
                // what it does" must be reported as "Name". As each entry has its own name, the
                // message has to be set anew every time and cannot be left from the link before.
                const QString name = entry->text().section(QStringLiteral(" — "), 0, 0);
                QCOMPARE(model->errorMessage(),
                         std::optional<QString>(
                             QStringLiteral("Couldn’t open a web browser for “%1”.").arg(name)));
            }
        }
        QVERIFY(refusing.opened().isEmpty());
    }

    // A page the browser took leaves the status line as it was.
    void openedLinksSayNothing()
    {
        UrlCatcher catcher;
        window->helpAction()->trigger();
        window->moreAppsMenu()->actions().first()->menu()->actions().first()->trigger();
        // One page from Help and one from the first entry of the first category. Both must have
        // arrived, or the missing error message would prove nothing.
        QCOMPARE(catcher.opened().size(), 2);
        QCOMPARE(window->contentView()->model()->errorMessage(), std::nullopt);
    }

private:
    // Turns names relative to the test folder into full paths, in the same order. A name may
    // contain a subfolder, as in "folder/x.png".
    QStringList paths(const QStringList& names) const
    {
        QStringList result;
        for (const QString& name : names)
            result << dir->filePath(name);
        return result;
    }

    // The file names in queue order, without their folders, so two files of the same name in
    // different folders would look alike.
    static QStringList names(const CropModel& model)
    {
        QStringList result;
        for (const CropModel::Item& item : model.items())
            result << QFileInfo(item.path).fileName();
        return result;
    }

    static QStringList texts(QMenu* menu)
    {
        QStringList result;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                result << action->text();
        return result;
    }

    // Lets the slides finish at once.
    static void settle(ContentView* view)
    {
        // Only a running animation is moved, as one that is stopped has no slide left to finish.
        // Setting the time to the full duration gives the end value and stops it, so the layout is
        // final without waiting.
        for (SlideContainer* slide : {view->drawerSlide(), view->headerSlide()})
            if (slide->animation()->state() == QAbstractAnimation::Running)
                slide->animation()->setCurrentTime(slide->animation()->duration());
    }

    // Made once for the whole class, so call counts and unused replies carry over from test to
    // test; init() does not reset them. The window is given a pointer to it, and being declared
    // first it outlives the window.
    FakeDialogs dialogs;
    // Optional, so that init() can make a new one and cleanup() can remove it for each run. It is
    // declared before the window and so destroyed after it.
    std::optional<QTemporaryDir> dir;
    std::optional<MainWindow> window;
    // Filled by openUrl() and emptied by init(), so it holds just the pages asked for in the
    // current test.
    QList<QUrl> opened;
};

// The class is declared in a source file and uses Q_OBJECT, so the moc output has to be included
// after it for the test to link.
TRIMLET_TEST(MainWindowTest)
#include "MainWindowTest.moc"
