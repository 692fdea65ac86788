// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueGridDelegate.h"

#include "HeaderContent.h"
#include "model/CropModel.h"
#include "QueueListModel.h"
#include "QueueRowDelegate.h"
#include "ui/Style.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kInset = 4;       // the tint's distance from the tile's edges
constexpr qreal kPadding = 4;     // the parts' distance from the tint's edges
constexpr qreal kSizeHeight = 18; // the kept size's line
constexpr qreal kMarkSide = 18;
constexpr qreal kHighlightRadius = 8;
constexpr int kOutlineWidth = 2;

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
    parts.flag =
        QRectF(parts.thumbnail.left() + 3, parts.thumbnail.top() + 3, kMarkSide, kMarkSide);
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
            // The removed margins dimmed, as the preview does, in four
            // rectangles on whole pixels: a path with a hole in it would
            // cost more than the rest of the tile.
            QColor dim = Style::isDark(palette) ? QColor(0, 0, 0) : QColor(255, 255, 255);
            dim.setAlphaF(0.55f);
            const QRect image = target.toRect();
            const QRect inside = kept.toRect();
            painter->fillRect(
                QRect(image.left(), image.top(), image.width(), inside.top() - image.top()), dim);
            painter->fillRect(QRect(image.left(), inside.bottom() + 1, image.width(),
                                    image.bottom() - inside.bottom()),
                              dim);
            painter->fillRect(
                QRect(image.left(), inside.top(), inside.left() - image.left(), inside.height()),
                dim);
            painter->fillRect(QRect(inside.right() + 1, inside.top(),
                                    image.right() - inside.right(), inside.height()),
                              dim);
            // The outline, two pixels inside the kept rectangle, filled
            // the same way: a stroked line would cost more than the tile.
            const QColor accent = Style::accent(palette);
            const int line = kOutlineWidth;
            painter->fillRect(QRect(inside.left(), inside.top(), inside.width(), line), accent);
            painter->fillRect(
                QRect(inside.left(), inside.bottom() + 1 - line, inside.width(), line), accent);
            painter->fillRect(QRect(inside.left(), inside.top(), line, inside.height()), accent);
            painter->fillRect(QRect(inside.right() + 1 - line, inside.top(), line, inside.height()),
                              accent);
        }
    } else if (known) {
        // Not known yet, or nothing to keep: the image's own size, dimmed.
        sizeText = HeaderContent::size(std::int64_t(known->imageSize.width()),
                                       std::int64_t(known->imageSize.height()));
        sizeColour = Style::tertiary(palette);
    }
    // Placed by hand: a text laid out in a rectangle with alignment flags
    // costs a layout on every paint.
    const QFont font = Style::withTabularDigits(Style::caption());
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(sizeColour);
    const QPointF baseline(parts.size.center().x() - metrics.horizontalAdvance(sizeText) / 2,
                           parts.size.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    painter->drawText(baseline, sizeText);

    if (index.data(QueueListModel::SavedRole).toBool())
        QueueRowDelegate::paintSavedMark(*painter, parts.mark, palette);
    // Why, is in the tile's tooltip.
    if (!index.data(QueueListModel::FlagRole).toString().isEmpty())
        QueueRowDelegate::paintFlag(*painter, parts.flag, palette);
    painter->restore();
}

QSize QueueGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(kTileWidth, kTileHeight);
}
