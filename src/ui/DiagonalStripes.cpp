#include "DiagonalStripes.h"

#include "PreviewGeometry.h"
#include "Style.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

namespace DiagonalStripes {

void paint(QPainter& painter, const QRectF& area, const QPalette& palette)
{
    painter.fillRect(area, Style::windowBackground(palette));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area, Qt::IntersectClip);
    QColor grey = QColor::fromRgbF(0.56f, 0.56f, 0.58f);
    grey.setAlphaF(0.05f);
    painter.setPen(QPen(grey, 1.5, Qt::SolidLine, Qt::FlatCap));
    const qreal h = area.height();
    for (const qreal x : PreviewGeometry::stripeStarts(area.size()))
        painter.drawLine(QPointF(area.x() + x, area.y()), QPointF(area.x() + x + h, area.y() + h));
    painter.restore();
}

} // namespace DiagonalStripes
