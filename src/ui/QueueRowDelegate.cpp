// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueRowDelegate.h"

#include "ImageStore.h"
#include "QueueListModel.h"
#include "ui/Style.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <tuple>

namespace {

constexpr qreal kHighlightInset = 6; // the tint's distance from the list's edges
constexpr qreal kContentInset = 6;   // the parts' distance from the tint's edges
constexpr qreal kVerticalInset = 2;
constexpr qreal kThumbnailSide = 34;
constexpr qreal kThumbnailRadius = 5;
constexpr qreal kHighlightRadius = 6;
constexpr qreal kSpacing = 9;
constexpr qreal kMinimumGap = 4;
constexpr qreal kMarkSide = 14;
constexpr qreal kFocusRingWidth = 2;

QColor highlightColour(const QPalette& palette, bool focused)
{
    QColor colour = Style::accent(palette);
    const qreal strength = Style::isDark(palette) ? 0.38 : 0.24;
    // Brighter while the list takes the keys, so the keyboard's place shows.
    colour.setAlphaF(float(focused ? strength : strength * 0.7));
    return colour;
}

// The thumbnail scaled from its 128 pixels to those it covers in the row:
// a smooth scale looks better than the painter's sampling. Made once per
// thumbnail and size, not on every paint of the list.
QImage scaledThumbnail(const QImage& image, QSize pixels)
{
    static ImageStore<std::tuple<qint64, int, int>> scaled(512);
    return scaled.get({image.cacheKey(), pixels.width(), pixels.height()}, [&] {
        return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

} // namespace

void QueueRowDelegate::paintHighlight(QPainter& painter, const QRectF& highlight, qreal radius,
                                      const QStyleOptionViewItem& option)
{
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        const bool focused = option.widget && option.widget->hasFocus();
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlightColour(palette, focused));
        painter.drawRoundedRect(highlight, radius, radius);
    }
    // The keyboard's item while the list has the focus: a ring a tint alone
    // would not show clearly enough.
    if (option.state & QStyle::State_HasFocus) {
        const qreal half = kFocusRingWidth / 2;
        painter.setPen(QPen(Style::accent(palette), kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(highlight.adjusted(half, half, -half, -half), radius - half,
                                radius - half);
    }
}

void QueueRowDelegate::paintThumbnail(QPainter& painter, const QRectF& frame, const QImage& image,
                                      const QPalette& palette)
{
    QPainterPath rounded;
    rounded.addRoundedRect(frame, kThumbnailRadius, kThumbnailRadius);
    painter.fillPath(rounded, Style::quaternary(palette));
    if (image.isNull())
        return;
    const QRectF target = fitted(image.size(), frame);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    painter.save();
    painter.setClipPath(rounded);
    painter.drawImage(target, image.size() == pixels ? image : scaledThumbnail(image, pixels));
    painter.restore();
}

void QueueRowDelegate::paintSavedMark(QPainter& painter, const QRectF& rect,
                                      const QPalette& palette)
{
    Symbols::paint(painter, Symbol::CheckmarkCircleFill, rect, Style::green(palette));
}

// In the palette's own orange, which each theme gives enough contrast.
void QueueRowDelegate::paintFlag(QPainter& painter, const QRectF& rect, const QPalette& palette)
{
    Symbols::paint(painter, Symbol::ExclamationTriangleFill, rect, Style::orange(palette));
}

QueueRowDelegate::Layout QueueRowDelegate::layout(const QRectF& row, bool saved, bool flagged)
{
    Layout parts;
    parts.highlight = row.adjusted(kHighlightInset, 0, -kHighlightInset, 0);
    const QRectF content =
        parts.highlight.adjusted(kContentInset, kVerticalInset, -kContentInset, -kVerticalInset);
    const qreal middle = content.center().y();
    parts.thumbnail =
        QRectF(content.left(), middle - kThumbnailSide / 2, kThumbnailSide, kThumbnailSide);
    qreal nameRight = content.right() - kMinimumGap;
    if (saved) {
        parts.mark =
            QRectF(content.right() - kMarkSide, middle - kMarkSide / 2, kMarkSide, kMarkSide);
        nameRight = parts.mark.left() - kMinimumGap;
    }
    // The warning goes before the check mark, so the marks of saved rows
    // stay in one column.
    if (flagged) {
        const qreal flagRight = saved ? parts.mark.left() - kMinimumGap : content.right();
        parts.flag = QRectF(flagRight - kMarkSide, middle - kMarkSide / 2, kMarkSide, kMarkSide);
        nameRight = parts.flag.left() - kMinimumGap;
    }
    const qreal nameLeft = parts.thumbnail.right() + kSpacing;
    parts.name =
        QRectF(nameLeft, content.top(), qMax<qreal>(0, nameRight - nameLeft), content.height());
    return parts;
}

QRectF QueueRowDelegate::fitted(const QSizeF& size, const QRectF& frame)
{
    if (size.isEmpty())
        return {};
    const QSizeF scaled = size.scaled(frame.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(), scaled);
    rect.moveCenter(frame.center());
    return rect;
}

// Names in one queue often differ only near their end (…_final_v2.png,
// …_0042.jpg): the end gets two thirds of the room, the start the rest.
QString QueueRowDelegate::elidedName(const QString& name, const QFontMetricsF& metrics, qreal width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const QChar ellipsis(0x2026);
    const qreal room = width - metrics.horizontalAdvance(ellipsis);
    QString start =
        metrics.elidedText(name, Qt::ElideRight, room / 3 + metrics.horizontalAdvance(ellipsis));
    if (start.endsWith(ellipsis))
        start.chop(1);
    const QString end = metrics.elidedText(name.mid(start.size()), Qt::ElideLeft,
                                           width - metrics.horizontalAdvance(start));
    return start + end;
}

void QueueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const bool saved = index.data(QueueListModel::SavedRole).toBool();
    const bool flagged = !index.data(QueueListModel::FlagRole).toString().isEmpty();
    const Layout parts = layout(option.rect, saved, flagged);
    const QPalette& palette = option.palette;

    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paintHighlight(*painter, parts.highlight, kHighlightRadius, option);

    paintThumbnail(*painter, parts.thumbnail, index.data(Qt::DecorationRole).value<QImage>(),
                   palette);

    const QFont font = Style::callout();
    const QString name =
        elidedName(index.data(Qt::DisplayRole).toString(), QFontMetricsF(font), parts.name.width());
    painter->setFont(font);
    painter->setPen(Style::primary(palette));
    painter->drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);

    if (saved)
        paintSavedMark(*painter, parts.mark, palette);
    if (flagged)
        paintFlag(*painter, parts.flag, palette);
    painter->restore();
}

QSize QueueRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // As wide as the list makes it; never wider, so the list never scrolls
    // sideways.
    return QSize(1, kRowHeight);
}
