// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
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
    // Saves every unsaved image over its file; Ctrl+Alt+S. Off while one runs.
    QAction* saveAllOverOriginals() const { return m_saveAllOverOriginals; }
    // Asks where, then saves every unsaved image as a new file;
    // Ctrl+Alt+Shift+S. Enabled as Save All Over Originals is.
    QAction* saveAllAsNew() const { return m_saveAllAsNew; }
    // Puts back the original of the last save over a file, or every one a
    // Save All replaced ("Undo Save All"); Ctrl+Z.
    QAction* undoSave() const { return m_undoSave; }
    // Removes the active image; Delete or Backspace. Its shortcut only works where the
    // action is added to a visible widget (the queue drawer).
    QAction* remove() const { return m_remove; }
    // The image after or before the active one in the queue; Alt+Right and
    // Alt+Left wherever the action is added (the window).
    QAction* nextImage() const { return m_nextImage; }
    QAction* previousImage() const { return m_previousImage; }
    // Checkable, with the model's keepJpegQuality: a JPEG is cut in its
    // coded blocks rather than encoded again.
    QAction* keepJpegQuality() const { return m_keepJpegQuality; }
    // Checkable, with the model's sameCrop: the images of one size share
    // one rectangle.
    QAction* sameCrop() const { return m_sameCrop; }
    // Checkable: the preview at actual pixels around an edge of the kept
    // rectangle; Ctrl+1. Off, and disabled, without an active image.
    QAction* actualPixels() const { return m_actualPixels; }
    // While the preview is at actual pixels only: the arrow keys go to the
    // left, right, top or bottom edge, and Escape turns it off. Otherwise
    // disabled, so the slider and the queue have their arrow keys.
    QAction* showEdge(Qt::Edge edge) const;
    QAction* leaveActualPixels() const { return m_leaveActualPixels; }
    // Checkable: the whole queue as a grid in place of the preview; Ctrl+G.
    // Off, and disabled, with an empty queue; the loupe is off while it is
    // shown.
    QAction* showAll() const { return m_showAll; }

    void update();

private:
    // The active image moves by step places in the queue, if there is one there.
    void step(int step);

    CropModel* m_model;
    QAction* m_open;
    QAction* m_openFolder;
    QAction* m_saveOverOriginal;
    QAction* m_saveAsNew;
    QAction* m_saveAllOverOriginals;
    QAction* m_saveAllAsNew;
    QAction* m_undoSave;
    QAction* m_remove;
    QAction* m_nextImage;
    QAction* m_previousImage;
    QAction* m_keepJpegQuality;
    QAction* m_sameCrop;
    QAction* m_actualPixels;
    QAction* m_leaveActualPixels;
    QAction* m_showAll;
    // Left, top, right, bottom.
    std::array<QAction*, 4> m_showEdge{};
};
