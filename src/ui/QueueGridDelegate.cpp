// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueGridDelegate.h"

#include "HeaderContent.h"
#include "model/CropModel.h"
#include "QueueListModel.h"
#include "QueueRowDelegate.h"
#include "ui/Style.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kInset = 4;       // the tint's distance from the tile's edges
constexpr qreal kPadding = 4;     // the parts' distance from the tint's edges
constexpr qreal kSizeHeight = 18; // the kept size's line
constexpr qreal kMarkSide = 18;
constexpr qreal kHighlightRadius = 8;
constexpr qreal kOutlineWidth = 1.5;

} // namespace

QueueGridDelegate::QueueGridDelegate(const CropModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

QueueGridDelegate::Layout QueueGridDelegate::layout(const QRectF& tile)
{
    Layout parts;
    parts.highlight = tile.adjusted(kInset, kInset, -kInset, -kInset);
    const QRectF content = parts.highlight.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const qreal side = qMin<qreal>(kThumbnailSide, qMin(content.width(), content.height()));
    parts.thumbnail = QRectF(content.center().x() - side / 2, content.top(), side, side);
    parts.size = QRectF(content.left(), parts.thumbnail.bottom(), content.width(), kSizeHeight);
    parts.mark = QRectF(parts.thumbnail.right() - kMarkSide - 3, parts.thumbnail.top() + 3,
                        kMarkSide, kMarkSide);
    return parts;
}

QRectF QueueGridDelegate::keptOnThumbnail(const QRect& kept, const QSizeF& imageSize,
                                          const QRectF& target)
{
    if (imageSize.isEmpty())
        return {};
    const qreal sx = target.width() / imageSize.width();
    const qreal sy = target.height() / imageSize.height();
    return QRectF(target.left() + kept.x() * sx, target.top() + kept.y() * sy, kept.width() * sx,
                  kept.height() * sy);
}

// The list's rows follow the model's items a step behind: a row is the
// item at its position once the list has caught up, and is read only then.
std::optional<QueueGridDelegate::Known> QueueGridDelegate::knownOf(const QModelIndex& index) const
{
    const QList<CropModel::Item>& items = m_model->items();
    const int row = index.row();
    if (row < 0 || row >= items.size() ||
        items[row].id != index.data(QueueListModel::IdRole).toUuid())
        return std::nullopt;
    const CropModel::Item& item = items[row];
    return Known{QSizeF(qreal(item.width()), qreal(item.height())), m_model->planOf(item)};
}

void QueueGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const Layout parts = layout(option.rect);
    const QPalette& palette = option.palette;

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QueueRowDelegate::paintHighlight(*painter, parts.highlight, kHighlightRadius, option);

    const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
    QueueRowDelegate::paintThumbnail(*painter, parts.thumbnail, thumbnail, palette);

    const std::optional<Known> known = knownOf(index);
    const std::optional<TrimPlan::Plan> plan = known ? known->plan : std::nullopt;
    QString sizeText;
    QColor sizeColour = Style::secondary(palette);
    if (plan && plan->keeps()) {
        sizeText = HeaderContent::size(plan->kept.width(), plan->kept.height());
        if (plan->trims() && !thumbnail.isNull()) {
            const QRectF target = QueueRowDelegate::fitted(thumbnail.size(), parts.thumbnail);
            const QRectF kept = keptOnThumbnail(plan->kept, known->imageSize, target);
            // The removed margins dimmed, as the preview does, and the kept
            // rectangle outlined in the accent.
            QPainterPath removed;
            removed.addRect(target);
            removed.addRect(kept);
            removed.setFillRule(Qt::OddEvenFill);
            QColor dim = Style::isDark(palette) ? QColor(0, 0, 0) : QColor(255, 255, 255);
            dim.setAlphaF(0.55f);
            painter->fillPath(removed, dim);
            const qreal half = kOutlineWidth / 2;
            painter->setPen(QPen(Style::accent(palette), kOutlineWidth));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(kept.adjusted(half, half, -half, -half));
        }
    } else if (known) {
        // Not known yet, or nothing to keep: the image's own size, dimmed.
        sizeText = HeaderContent::size(std::int64_t(known->imageSize.width()),
                                       std::int64_t(known->imageSize.height()));
        sizeColour = Style::tertiary(palette);
    }
    painter->setFont(Style::withTabularDigits(Style::caption()));
    painter->setPen(sizeColour);
    painter->drawText(parts.size, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                      sizeText);

    if (index.data(QueueListModel::SavedRole).toBool())
        QueueRowDelegate::paintSavedMark(*painter, parts.mark, palette);
    painter->restore();
}

QSize QueueGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(kTileWidth, kTileHeight);
}
