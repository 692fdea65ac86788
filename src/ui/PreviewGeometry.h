// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

// Where the preview puts the image and what it draws around it. Rectangles
// are in view points, origin top-left, y downwards, like the model's image
// pixels.
namespace PreviewGeometry {

inline constexpr qreal kCheckerSquare = 16;
inline constexpr qreal kStripeSpacing = 10;
// The room between the preview area's edges and the box the image fits in.
inline constexpr int kPreviewInset = 28;
inline constexpr qreal kShadowBlur = 16;
inline constexpr qreal kShadowOffsetY = 6;

// The image scaled to fit the available size, centred, enlarged when small;
// empty for a zero image or a zero area. Not rounded.
QRectF fittedRect(qint64 imageW, qint64 imageH, QSizeF available);

// A rectangle in image pixels, in the view, for an image of imageW pixels
// fitted at fitted.
QRectF toView(const QRectF& fitted, qint64 imageW, const QRectF& imageRect);

// The artwork rectangle in the view: the whole fitted image when there is
// no artwork or nothing is visible.
QRectF contentRect(const QRectF& fitted, qint64 imageW, const std::optional<QRectF>& content);

// Where the image preview goes in a preview area of the given size: the
// area less its inset, which holds the box's shadow.
QRectF previewRect(QSizeF area);

// The box's place in a preview area of the given size: the image fitted
// into the preview's place.
QRectF boxInArea(qint64 imageW, qint64 imageH, QSizeF area);

// Where the shadow of a box is drawn: as far around it as the blur
// reaches, moved down by its offset.
QRectF shadowRect(const QRectF& box);

// The checkerboard's dark squares over an area with its origin at 0, 0:
// full-size squares, cut by the caller's clipping.
QList<QRectF> checkerboardDarkSquares(QSizeF area);

// The x at the top edge of every stripe over an area: each runs from (x, 0)
// to (x + height, height).
QList<qreal> stripeStarts(QSizeF area);

// The edge of the kept rectangle the loupe opens on: the one whose trimmed
// margin is thinnest, since there the cut lies closest to the image's border,
// where a faint frame line or a scanner's stray row sits right at the
// tolerance. An edge that trims nothing has nothing to check; with no such
// edge at all (no artwork, nothing to trim), the top. Ties go top, left,
// bottom, right.
Qt::Edge loupeStartEdge(QSize image, const std::optional<QRectF>& kept);

// The image pixels a viewport of the given size in device pixels shows at
// actual size around one edge of kept: centred on the middle of that edge,
// and held inside the image along an axis where the image is larger than
// the viewport; where it is smaller, the image is centred instead and the
// area reaches past it. Integral, so each image pixel lands on one device
// pixel.
QRect loupeArea(QSize image, const QRectF& kept, Qt::Edge edge, QSize viewport);

} // namespace PreviewGeometry
