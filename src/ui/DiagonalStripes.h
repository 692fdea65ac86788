#pragma once

class QPainter;
class QPalette;
class QRectF;

// The hatched background of the preview area: the window colour crossed by
// faint grey lines at 45 degrees, 10 points apart along the top edge.
namespace DiagonalStripes {

void paint(QPainter& painter, const QRectF& area, const QPalette& palette);

} // namespace DiagonalStripes
