// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPointF>

class QPainter;
class QPainterPath;

// The transparency checkerboard behind the image: 16-point squares, light
// and dark grey, shown at 0.6 opacity.
namespace CheckerboardBackground {

// One 32-point tile (two dark squares) at the device pixel ratio, with the
// opacity already applied. Made once per ratio.
const QImage& tile(qreal devicePixelRatio);

// Fills shape with the checkerboard, its top-left dark square at origin.
void paint(QPainter& painter, const QPainterPath& shape, QPointF origin);

} // namespace CheckerboardBackground
