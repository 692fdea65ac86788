// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QList>
#include <QRectF>
#include <QSizeF>

// Where the preview puts the image and what it draws around it. Rectangles
// are in view points, origin top-left, y downwards, like the model's image
// pixels.
namespace PreviewGeometry {

inline constexpr qreal kCheckerSquare = 16;
inline constexpr qreal kStripeSpacing = 10;

// The image scaled to fit the available size, centred, enlarged when small;
// empty for a zero image or a zero area. Not rounded.
QRectF fittedRect(qint64 imageW, qint64 imageH, QSizeF available);

// A rectangle in image pixels, in the view, for an image of imageW pixels
// fitted at fitted.
QRectF toView(const QRectF& fitted, qint64 imageW, const QRectF& imageRect);

// The artwork rectangle in the view: the whole fitted image when there is
// no artwork or nothing is visible.
QRectF contentRect(const QRectF& fitted, qint64 imageW, const std::optional<QRectF>& content);

// The checkerboard's dark squares over an area with its origin at 0, 0:
// full-size squares, cut by the caller's clipping.
QList<QRectF> checkerboardDarkSquares(QSizeF area);

// The x at the top edge of every stripe over an area: each runs from (x, 0)
// to (x + height, height).
QList<qreal> stripeStarts(QSizeF area);

} // namespace PreviewGeometry
