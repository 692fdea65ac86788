// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MainWindow.h"

#include "filesystem/NativePath.h"
#include "model/CropModel.h"
#include "MoreAppsMenu.h"
#include "shell/AppIdentity.h"
#include "ui/ContentView.h"
#include "ui/Symbols.h"
#include "ui/WebLinks.h"
#include "ui/WindowActions.h"
#include "updater/UpdaterController.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

// Builds the program's one window around a ContentView, whose model and actions drive the title
// and the menus. Both constructors settle the features and the content view before calling
// build(), which needs both. From then on the model's signals keep the title current through
// showActiveInTitle(), and menu items trigger the content view's actions or open a page, the
// updater or the About box. Sentences about pages that could not be opened go back to the model
// through reportError().
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_features(Features::built()), m_content(new ContentView(this))
{
    build();
}

// Takes the file dialogs and the features from the caller instead of from the build, so a window
// can be made with the updater or More Apps menus switched off.
MainWindow::MainWindow(FileDialogs* dialogs, Features features, QWidget* parent)
    : QMainWindow(parent), m_features(features), m_content(new ContentView(dialogs, this))
{
    build();
}

void MainWindow::build()
{
    setWindowIcon(appIcon());
    setCentralWidget(m_content);
    // Called once by hand, because the signals connected below report later changes and the window
    // needs a title before the first of them.
    showActiveInTitle();
    connect(m_content->model(), &CropModel::activeIDChanged, this, &MainWindow::showActiveInTitle);
    // The title is made from the active item's path, not its id, so changes to the list refresh it
    // as well.
    connect(m_content->model(), &CropModel::itemsChanged, this, &MainWindow::showActiveInTitle);

    // The menus show the content view's own QAction objects rather than copies, so an action
    // disabled or renamed there changes here without more wiring. QMenu::addAction() does not take
    // ownership of them.
    const WindowActions* actions = m_content->actions();
    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileMenu->addAction(actions->open());
    m_fileMenu->addAction(actions->openFolder());
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(actions->saveOverOriginal());
    m_fileMenu->addAction(actions->saveAsNew());
    m_fileMenu->addAction(actions->saveAllOverOriginals());
    m_fileMenu->addAction(actions->saveAllAsNew());
    m_fileMenu->addAction(actions->keepJpegQuality());
    m_fileMenu->addSeparator();
    m_quit = m_fileMenu->addAction(Symbols::icon(Symbol::Quit), tr("&Quit"));
    // Not QKeySequence::Quit: some platform themes have none.
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, this, &QWidget::close);
    // The one window: closing it quits too, as the desktop's Ctrl+W would.
    m_close = new QAction(tr("Close Window"), this);
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_close, &QAction::triggered, this, &QWidget::close);
    // This action is in no menu, and a shortcut works only once its action belongs to a widget, so
    // the window itself takes it.
    addAction(m_close);
    // Stepping through the queue works wherever the focus is, not only in
    // the drawer's list.
    addAction(actions->nextImage());
    addAction(actions->previousImage());

    m_editMenu = menuBar()->addMenu(tr("&Edit"));
    m_editMenu->addAction(actions->undoSave());
    m_editMenu->addSeparator();
    m_editMenu->addAction(actions->sameCrop());

    m_viewMenu = menuBar()->addMenu(tr("&View"));
    m_viewMenu->addAction(actions->showAll());
    m_viewMenu->addAction(actions->actualPixels());

    CropModel* model = m_content->model();
    // Captures the model pointer by value, since copies of this function are kept in menu
    // connections that run long after build() has returned.
    const auto tell = [model](const QString& sentence) { model->reportError(sentence); };
    // Menus appear in the order they are added, so this block has to stay between View and Help.
    if (m_features.moreApps) {
        m_moreAppsMenu = createMoreAppsMenu(this, tell);
        menuBar()->addMenu(m_moreAppsMenu);
    }

    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    m_help = m_helpMenu->addAction(Symbols::icon(Symbol::Help), tr("Trimlet Help"));
    m_help->setShortcut(QKeySequence::HelpContents);
    connect(m_help, &QAction::triggered, this,
            [this, tell] { openPage(helpPageURL(), m_help->text(), tell); });
    m_helpMenu->addSeparator();
    if (m_features.updater) {
        m_checkForUpdates = m_helpMenu->addAction(Symbols::icon(Symbol::ArrowsCirclePath),
                                                  tr("Check for Updates…"));
        // The updater is looked up when the item is triggered, so building the window does not
        // create it; launch() does that after showing the window.
        connect(m_checkForUpdates, &QAction::triggered, this,
                [] { UpdaterController::shared().controller().checkForUpdates(); });
    }
    m_about = m_helpMenu->addAction(Symbols::icon(Symbol::About), tr("About Trimlet"));
    m_about->setMenuRole(QAction::AboutRole);
    connect(m_about, &QAction::triggered, this, &MainWindow::showAbout);

    // 720 × 540 of content (its size hint) under the menu bar as it will be
    // drawn, fitted to the screen in the units the scale leaves; the content
    // view keeps its own minimum.
    ensurePolished();
    // The style and its fonts have to be applied before the bar is measured, or the height below
    // could be that of another look.
    menuBar()->ensurePolished();
    // The bar's height is asked for at this width because a narrow bar can wrap into more rows. A
    // bar 25 high gives 720 × 565.
    const QSize preferred(720, 540 + menuBar()->heightForWidth(720));
    const QScreen* shownOn = screen();
    resize(shownOn ? firstSize(preferred, minimumSizeHint(), shownOn->availableGeometry().size())
                   : preferred);
}

// Grows the preferred size to 60 % of the screen, caps it at 90 %, then applies the minimum last,
// so that the minimum wins even over the cap. With 720 × 565 preferred, a 1920 × 1080 screen gives
// 1152 × 648; on 1024 × 600 the width stays 720 and the height is cut to 540. Width and height are
// worked out separately, so the proportions may change.
QSize MainWindow::firstSize(QSize preferred, QSize minimum, QSize available)
{
    constexpr qreal kLargeShare = 0.6;
    constexpr qreal kMostShare = 0.9;
    const QSize large(qRound(available.width() * kLargeShare),
                      qRound(available.height() * kLargeShare));
    // The conversion cuts the fraction off instead of rounding, so the cap does not go over the
    // share: 1024 × 0.9 = 921.6 becomes 921.
    const QSize most(int(available.width() * kMostShare), int(available.height() * kMostShare));
    return preferred.expandedTo(large).boundedTo(most).expandedTo(minimum);
}

// The task bar and window switcher tell the image apart by this.
void MainWindow::showActiveInTitle()
{
    const std::optional<CropModel::Item> active = m_content->model()->active();
    if (!active) {
        setWindowTitle(tr("Trimlet"));
        return;
    }
    QString name = NativePath::forDisplay(QFileInfo(active->path).fileName());
    // Qt reads "[*]" in a title as the place of the modified mark.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    //: %1 is the file name of the image shown.
    setWindowTitle(tr("%1 — Trimlet").arg(name));
}

void MainWindow::showAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(tr("About Trimlet"));
    box.setIconPixmap(appIcon().pixmap(64, 64));
    // Left to itself, the box would guess from the text whether it is rich text; fixed as plain,
    // the line breaks below are kept as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("Trimlet %1").arg(QApplication::applicationVersion()));
    box.setInformativeText(tr("Trims the empty margins off images.\n\n"
                              "Free software under the GNU General Public License, "
                              "version 3 or later."));
    box.setStandardButtons(QMessageBox::Close);
    // Blocks here in an event loop of its own until the box is closed, so signals still arrive
    // meanwhile; the box can therefore live on the stack.
    box.exec();
}
