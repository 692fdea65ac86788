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
    // Without focus the alpha drops to 0.7 of this: 0.266 on a dark palette, 0.168 on a light one.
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
    // The cache key is part of the key, so a replaced thumbnail is scaled afresh and never drawn
    // from an old entry. Entries of images that are gone stay until the store reaches 512 and
    // empties itself.
    static ImageStore<std::tuple<qint64, int, int>> scaled(512);
    return scaled.get({image.cacheKey(), pixels.width(), pixels.height()}, [&] {
        // The proportions were already settled by fitted(). Keeping them again here could miss the
        // asked size by a pixel after rounding.
        return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

// The rounded frame behind a thumbnail, filled once per size and colour:
// filling the path on every paint costs more than all the rest of a grid's
// tile.
QImage frameOf(QSize pixels, const QColor& colour, qreal ratio)
{
    static ImageStore<std::tuple<int, int, QRgb, int>> frames(16);
    return frames.get({pixels.width(), pixels.height(), colour.rgba(), qRound(ratio * 100)}, [&] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const qreal radius = kThumbnailRadius * ratio;
        painter.drawRoundedRect(QRectF(image.rect()), radius, radius);
        painter.end();
        image.setDevicePixelRatio(ratio);
        return image;
    });
}

QPainterPath roundedFrame(const QRectF& frame)
{
    QPainterPath rounded;
    rounded.addRoundedRect(frame, kThumbnailRadius, kThumbnailRadius);
    return rounded;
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

// The frame and the thumbnail are both drawn at their own pixel size, on
// whole pixels: a copy, not a resampling. With the smoothing hints on, the
// painter would take its slow path for them, which costs more than all the
// rest of a grid's tile.
void QueueRowDelegate::paintThumbnail(QPainter& painter, const QRectF& frame, const QImage& image,
                                      const QPalette& palette)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto onPixels = [ratio](const QPointF& point) {
        return QPointF(qRound(point.x() * ratio) / ratio, qRound(point.y() * ratio) / ratio);
    };
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    painter.drawImage(onPixels(frame.topLeft()),
                      frameOf((frame.size() * ratio).toSize().expandedTo(QSize(1, 1)),
                              Style::quaternary(palette), ratio));
    painter.setRenderHints(hints);
    if (image.isNull())
        return;
    const QRectF target = fitted(image.size(), frame);
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    QImage shown = image.size() == pixels ? image : scaledThumbnail(image, pixels);
    shown.setDevicePixelRatio(ratio);
    const QPointF at = onPixels(target.topLeft());
    // The rounded corners only cut an image that comes within their radius
    // of two sides; clipping to the path costs more than the drawing.
    const bool cut = frame.width() - target.width() < 2 * kThumbnailRadius &&
                     frame.height() - target.height() < 2 * kThumbnailRadius;
    painter.save();
    if (cut)
        painter.setClipPath(roundedFrame(frame));
    else
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, shown);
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
    // Scales up as well as down: 128 x 64 in the 34 x 34 frame becomes 34 x 17, centred with 8.5
    // free above and below.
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

// The same for every row, which the drawer's list relies on by turning on uniform item sizes.
QSize QueueRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // As wide as the list makes it; never wider, so the list never scrolls
    // sideways.
    return QSize(1, kRowHeight);
}
