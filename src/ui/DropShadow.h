// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

// The soft shadow under the preview's box: a rounded rectangle blurred once
// into an image, so a frame only draws it.
namespace DropShadow {

// How far the blur reaches beyond the shape, in points.
qreal margin(qreal blur);

// The shape size.width() × size.height() with corner radius, blurred by
// blur points and filled with colour, at the device pixel ratio; the shape
// sits margin(blur) in from the image's top-left corner.
QImage render(QSizeF size, qreal radius, qreal blur, const QColor& colour, qreal devicePixelRatio);

} // namespace DropShadow
