// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BarPanel.h"

class CropModel;
class QLabel;
class QListView;
class QToolButton;
class QVariantAnimation;
class QueueListModel;
class ResizeEdge;
class WindowActions;

// The side panel that lists the queue: a header with the saved count, one
// row per image, and Add and Remove buttons. It keeps no state of its own:
// the highlighted row is the model's active item, picking a row selects it,
// and whenever the active item changes while the drawer is shown the list
// scrolls just enough to show it. While the drawer is shown, the Remove
// action's Delete shortcut works anywhere in the window. Its trailing edge
// drags it wider or narrower; the width holds for the rest of the run, for
// every drawer made in it.
class QueueDrawer : public BarPanel
{
    Q_OBJECT

public:
    // The width until the user drags the edge, and how far it goes.
    static constexpr int kWidth = 208;
    static constexpr int kMinimumWidth = 160;
    static constexpr int kMaximumWidth = 480;

    // Neither the model nor the actions are owned; both must outlive the
    // drawer.
    QueueDrawer(CropModel* model, WindowActions* actions, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    QLabel* savedCount() const { return m_savedCount; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* removeButton() const { return m_remove; }
    // Shows the queue as a grid (WindowActions::showAll).
    QToolButton* showAllButton() const { return m_showAll; }
    ResizeEdge* edge() const { return m_edge; }
    // Makes the drawer width wide (kept within its limits, and within half
    // the window), as a drag of the edge does; this and later drawers of
    // the run take it.
    void setDrawerWidth(int width);
    // The glide that brings the active row into view.
    QVariantAnimation* scrollAnimation() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook() override;
    void updateSavedCount();
    void activeChanged();
    void syncSelection();
    void userPicked();

    CropModel* m_model;
    QueueListModel* m_rows;
    QListView* m_list;
    QLabel* m_title;
    QLabel* m_savedCount;
    QToolButton* m_add;
    QToolButton* m_remove;
    QToolButton* m_showAll = nullptr;
    QVariantAnimation* m_scroll;
    ResizeEdge* m_edge;
    int m_widthAtPress = kWidth;
    bool m_syncing = false;
};
