// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>

class QPainter;
class QPalette;
class QRectF;

// The hatched background of the preview area: the window colour crossed by
// faint grey lines at 45 degrees, 10 points apart along the top edge.
namespace DiagonalStripes {

// The stripes repeat every 10 points both ways, so they are drawn once into
// a tile (for the colour and the device pixel ratio) and filled as a brush:
// stroking every line anew costs a hundred times more per frame.
const QImage& tile(const QColor& background, qreal devicePixelRatio);

void paint(QPainter& painter, const QRectF& area, const QPalette& palette);

} // namespace DiagonalStripes
