// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/Features.h"

#include <QMainWindow>
#include <QSize>
#include <QStringList>

class ContentView;
class FileDialogs;
class QAction;
class QMenu;

// The program's one window: the content view with the menus around it.
// Closing it quits the program; nothing opens a second one.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // With the given dialogs, which must outlive the window, and the given
    // parts of the program (tests).
    explicit MainWindow(FileDialogs* dialogs, Features features = Features::built(),
                        QWidget* parent = nullptr);

    ContentView* contentView() const { return m_content; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* editMenu() const { return m_editMenu; }
    QMenu* viewMenu() const { return m_viewMenu; }
    Features features() const { return m_features; }
    // Null when the build leaves the More Apps menu out.
    QMenu* moreAppsMenu() const { return m_moreAppsMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QAction* helpAction() const { return m_help; }
    // Null when the build leaves the updater out.
    QAction* checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction* aboutAction() const { return m_about; }
    QAction* quitAction() const { return m_quit; }
    QAction* closeAction() const { return m_close; }

    // The first window's size where the screen leaves available for it:
    // preferred, or on a large screen three fifths of it; at most nine
    // tenths of it, so the frame and the panels fit too; never below
    // minimum, which wins on a screen too small for it.
    static QSize firstSize(QSize preferred, QSize minimum, QSize available);

private:
    void build();
    void showAbout();
    void showActiveInTitle();

    Features m_features;
    ContentView* m_content;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_moreAppsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_help = nullptr;
    QAction* m_checkForUpdates = nullptr;
    QAction* m_about = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_close = nullptr;
};
