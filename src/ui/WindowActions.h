// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class CropModel;
class QAction;

// The window's commands as actions, shared by the menus, the buttons and
// the keyboard, so that each is enabled in one place: update() sets every
// action's state from the model, and runs whenever the model changes.
class WindowActions : public QObject
{
    Q_OBJECT

public:
    WindowActions(CropModel* model, QObject* parent = nullptr);

    QAction* open() const { return m_open; }                         // "Open…", Ctrl+O
    QAction* openFolder() const { return m_openFolder; }             // Ctrl+Shift+O
    QAction* saveOverOriginal() const { return m_saveOverOriginal; } // Ctrl+S
    QAction* saveAsNew() const { return m_saveAsNew; }               // Ctrl+Shift+S
    // Removes the active image; Delete or Backspace. Its shortcut only works where the
    // action is added to a visible widget (the queue drawer).
    QAction* remove() const { return m_remove; }

    void update();

private:
    CropModel* m_model;
    QAction* m_open;
    QAction* m_openFolder;
    QAction* m_saveOverOriginal;
    QAction* m_saveAsNew;
    QAction* m_remove;
};
