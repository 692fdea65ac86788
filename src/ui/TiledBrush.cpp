// SPDX-License-Identifier: GPL-3.0-or-later
#include "TiledBrush.h"

#include <QTransform>

namespace TiledBrush {

QBrush make(const QImage& image, qreal logicalWidth, QPointF origin)
{
    // The image keeps ratio 1 and the transform does the scaling, so the
    // brush means the same whatever Qt makes of a texture's own ratio.
    QBrush brush(image);
    const qreal scale = image.width() > 0 ? logicalWidth / image.width() : 1;
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale));
    return brush;
}

} // namespace TiledBrush
