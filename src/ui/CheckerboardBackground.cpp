// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckerboardBackground.h"

#include "PreviewGeometry.h"
#include "TiledBrush.h"

#include <cmath>
#include <map>
#include <QPainter>
#include <QPainterPath>

namespace CheckerboardBackground {

namespace {

constexpr qreal kTile = 2 * PreviewGeometry::kCheckerSquare;
constexpr qreal kOpacity = 0.6;

QImage makeTile(qreal dpr)
{
    const int side = std::max(1, int(std::lround(kTile * dpr)));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.scale(side / kTile, side / kTile);
    // The drawing as a whole is at the opacity: the dark squares replace
    // the light, rather than cover it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, kTile, kTile), QColor::fromRgbF(0.92f, 0.92f, 0.92f, kOpacity));
    const QColor dark = QColor::fromRgbF(0.82f, 0.82f, 0.82f, kOpacity);
    for (const QRectF& square : PreviewGeometry::checkerboardDarkSquares({kTile, kTile}))
        painter.fillRect(square, dark);
    return tile;
}

} // namespace

const QImage& tile(qreal devicePixelRatio)
{
    // Painting happens on the GUI thread only.
    static std::map<qreal, QImage> tiles;
    auto found = tiles.find(devicePixelRatio);
    if (found == tiles.end())
        found = tiles.emplace(devicePixelRatio, makeTile(devicePixelRatio)).first;
    return found->second;
}

void paint(QPainter& painter, const QPainterPath& shape, QPointF origin)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    painter.fillPath(shape, TiledBrush::make(tile(dpr), kTile, origin));
}

} // namespace CheckerboardBackground
