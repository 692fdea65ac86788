// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueGrid.h"

#include "model/CropModel.h"
#include "QueueGridDelegate.h"
#include "QueueListModel.h"

namespace {

constexpr int kSpacing = 4;

} // namespace

QueueGrid::QueueGrid(CropModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_rows(new QueueListModel(model, this))
{
    setAccessibleName(tr("All Images"));
    setModel(m_rows);
    setItemDelegate(new QueueGridDelegate(model, this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(kSpacing);
    // Every tile the same size: the layout of a thousand is arithmetic, not
    // a thousand size hints.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAutoScroll(false);
    setDragEnabled(false);

    connect(this, &QListView::clicked, this, &QueueGrid::pick);
    connect(this, &QListView::activated, this, &QueueGrid::pick);
    connect(m_model, &CropModel::activeIDChanged, this, &QueueGrid::syncSelection);
    connect(m_model, &CropModel::itemsChanged, this, &QueueGrid::syncSelection);
    // A plan changes with every option and every profile made again; only
    // the tiles on screen are painted, and they ask for their plans then.
    const auto repaint = [this] { viewport()->update(); };
    connect(m_model, &CropModel::activeKeptRectChanged, this, repaint);
    connect(m_model, &CropModel::backgroundChanged, this, repaint);
    connect(m_model, &CropModel::itemsChanged, this, repaint);
    syncSelection();
}

void QueueGrid::showActive()
{
    if (const auto id = m_model->activeID())
        scrollTo(m_rows->indexOf(*id), QAbstractItemView::EnsureVisible);
}

void QueueGrid::pick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_model->select(index.data(QueueListModel::IdRole).toUuid());
    syncSelection();
    Q_EMIT picked();
}

// The highlighted tile is the active item's, or none.
void QueueGrid::syncSelection()
{
    m_rows->selectActive(selectionModel());
}
