// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueDrawer.h"

#include "Divider.h"
#include "model/CropModel.h"
#include "QueueListModel.h"
#include "QueueRowDelegate.h"
#include "ResizeEdge.h"
#include "ui/Style.h"
#include "ui/Symbols.h"
#include "ui/WindowActions.h"

#include <algorithm>
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

// Long enough to see where the list went, short enough not to wait for.
constexpr int kScrollMs = 250;

// The width the user last gave a drawer, for the rest of the run.
int rememberedWidth = QueueDrawer::kWidth;

QToolButton* borderlessButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

QueueDrawer::QueueDrawer(CropModel* model, WindowActions* actions, QWidget* parent)
    : BarPanel(parent), m_model(model), m_rows(new QueueListModel(model, this)),
      m_list(new QListView(this)), m_title(new QLabel(tr("Queue"), this)),
      m_savedCount(new QLabel(this)), m_add(borderlessButton(this)),
      m_remove(borderlessButton(this)), m_scroll(new QVariantAnimation(this)),
      m_edge(new ResizeEdge(this))
{
    setFixedWidth(rememberedWidth);
    connect(m_edge, &ResizeEdge::pressed, this, [this] { m_widthAtPress = width(); });
    connect(m_edge, &ResizeEdge::dragged, this,
            [this](int distance) { setDrawerWidth(m_widthAtPress + distance); });
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_list->verticalScrollBar()->setValue(value.toInt());
    });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    m_title->setFont(Style::headline());
    m_savedCount->setFont(Style::withTabularDigits(Style::caption()));
    m_savedCount->setTextFormat(Qt::PlainText);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_savedCount);
    // The grid's switch beside the counter; state and tooltip follow the
    // action.
    m_showAll = borderlessButton(this);
    m_showAll->setDefaultAction(actions->showAll());
    m_showAll->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_showAll->setAccessibleName(tr("Show All"));
    header->addSpacing(4);
    header->addWidget(m_showAll);

    m_list->setAccessibleName(tr("Queue"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new QueueRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The drawer scrolls the list itself, on changes of the active item
    // only; the view's own scrolling to its current row would also move it
    // when rows come and go.
    m_list->setAutoScroll(false);
    m_list->viewport()->setAutoFillBackground(false);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    footer->setSpacing(8);
    m_add->setText(tr("Add"));
    m_add->setIcon(Symbols::icon(Symbol::Plus));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setEnabled(actions->open()->isEnabled());
    connect(m_add, &QToolButton::clicked, actions->open(), &QAction::trigger);
    connect(actions->open(), &QAction::enabledChanged, m_add, &QToolButton::setEnabled);
    // Enabled, tooltip and icon follow the action, which is enabled only
    // with an active item.
    m_remove->setDefaultAction(actions->remove());
    m_remove->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_remove->setAccessibleName(tr("Remove"));
    footer->addWidget(m_add);
    footer->addStretch(1);
    footer->addWidget(m_remove);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addWidget(m_list, 1);
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addLayout(footer);

    // On the drawer, the shortcut lives exactly as long as the drawer is
    // shown. The list never sees the key: the shortcut takes it first, so
    // one press removes one image.
    addAction(actions->remove());

    connect(m_model, &CropModel::itemsChanged, this, &QueueDrawer::updateSavedCount);
    connect(m_model, &CropModel::itemsChanged, this, &QueueDrawer::syncSelection);
    connect(m_model, &CropModel::activeIDChanged, this, &QueueDrawer::activeChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QueueDrawer::userPicked);

    applyLook();
    updateSavedCount();
    syncSelection();
    m_edge->raise();
}

void QueueDrawer::setDrawerWidth(int width)
{
    int most = kMaximumWidth;
    if (QWidget* top = window(); top != this)
        most = std::clamp(top->width() / 2, kMinimumWidth, kMaximumWidth);
    rememberedWidth = std::clamp(width, kMinimumWidth, most);
    setFixedWidth(rememberedWidth);
}

void QueueDrawer::resizeEvent(QResizeEvent* event)
{
    BarPanel::resizeEvent(event);
    m_edge->setGeometry(this->width() - ResizeEdge::kThickness, 0, ResizeEdge::kThickness,
                        height());
}

void QueueDrawer::applyLook()
{
    QPalette dimmed = m_savedCount->palette();
    dimmed.setColor(QPalette::WindowText, Style::secondary(palette()));
    m_savedCount->setPalette(dimmed);
}

void QueueDrawer::updateSavedCount()
{
    const QList<CropModel::Item>& items = m_model->items();
    const auto saved =
        std::count_if(items.begin(), items.end(), [](const auto& item) { return item.saved; });
    //: The queue's counter: how many of all its images are saved.
    m_savedCount->setText(tr("%n saved of %1", nullptr, int(saved)).arg(items.size()));
}

void QueueDrawer::activeChanged()
{
    syncSelection();
    const auto id = m_model->activeID();
    if (!id || !isVisible())
        return;
    const QModelIndex index = m_rows->indexOf(*id);
    if (!index.isValid())
        return;
    // The view works out the least scroll that shows the row; the list then
    // glides there from where it stands.
    QScrollBar* bar = m_list->verticalScrollBar();
    m_scroll->stop();
    const int from = bar->value();
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    const int to = bar->value();
    if (to == from)
        return;
    bar->setValue(from);
    m_scroll->setStartValue(from);
    m_scroll->setEndValue(to);
    m_scroll->start();
}

// The highlighted row is the active item's, or none.
void QueueDrawer::syncSelection()
{
    const QScopedValueRollback syncing(m_syncing, true);
    m_rows->selectActive(m_list->selectionModel());
}

// A row the user picked becomes the active item. A pick of nothing (a click
// below the rows, or on the selected row with Ctrl) changes nothing: the
// active row is highlighted again.
void QueueDrawer::userPicked()
{
    if (m_syncing || m_rows->isUpdating())
        return;
    const QModelIndexList picked = m_list->selectionModel()->selectedIndexes();
    if (!picked.isEmpty())
        m_model->select(picked.first().data(QueueListModel::IdRole).toUuid());
    syncSelection();
}
