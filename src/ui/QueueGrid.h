// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

class CropModel;
class QueueListModel;

// The whole queue at a glance: one tile per image (QueueGridDelegate), laid
// out in rows as wide as the view and scrolled by the pixel. Like the drawer
// it keeps no state of the model's: the highlighted tile is the active
// item, and a tile clicked, or chosen with Enter, is made the active one by
// the model; picked() then follows. The tiles are painted again whenever
// the plans they show may have changed.
class QueueGrid : public QListView
{
    Q_OBJECT

public:
    // The model is not owned and must outlive the grid.
    explicit QueueGrid(CropModel* model, QWidget* parent = nullptr);

    QueueListModel* rows() const { return m_rows; }
    // Scrolls the active item's tile into view.
    void showActive();

Q_SIGNALS:
    // The user picked an item, which is now the active one.
    void picked();

private:
    void pick(const QModelIndex& index);
    void syncSelection();

    CropModel* m_model;
    QueueListModel* m_rows;
};
