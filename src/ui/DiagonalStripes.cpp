// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagonalStripes.h"

#include "PreviewGeometry.h"
#include "TiledBrush.h"
#include "ui/Style.h"

#include <cmath>
#include <QPainter>
#include <QPalette>
#include <QPen>

namespace DiagonalStripes {

namespace {

// A multiple of the spacing that is whole at the usual pixel ratios.
constexpr qreal kTile = 4 * PreviewGeometry::kStripeSpacing;
constexpr qreal kLineWidth = 1.5;

QImage makeTile(const QColor& background, qreal dpr)
{
    const int side = std::max(1, int(std::lround(kTile * dpr)));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(background);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / kTile, side / kTile);
    QColor grey = QColor::fromRgbF(0.56f, 0.56f, 0.58f);
    grey.setAlphaF(0.05f);
    painter.setPen(QPen(grey, kLineWidth, Qt::SolidLine, Qt::FlatCap));
    // Lines a spacing past every edge, so the tiles meet without seams.
    const qreal pad = PreviewGeometry::kStripeSpacing;
    const qreal span = kTile + 2 * pad;
    for (const qreal x : PreviewGeometry::stripeStarts({span, span}))
        painter.drawLine(QPointF(x - pad, -pad), QPointF(x - pad + span, span - pad));
    return tile;
}

} // namespace

const QImage& tile(const QColor& background, qreal devicePixelRatio)
{
    // Painting happens on the GUI thread only; one palette is in use at a time.
    static QColor cachedColour;
    static qreal cachedRatio = 0;
    static QImage cached;
    if (cached.isNull() || cachedColour != background || cachedRatio != devicePixelRatio) {
        cached = makeTile(background, devicePixelRatio);
        cachedColour = background;
        cachedRatio = devicePixelRatio;
    }
    return cached;
}

void paint(QPainter& painter, const QRectF& area, const QPalette& palette)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    // The first line starts at x = -height: shift the tile's lines there.
    const qreal phase = std::fmod(-area.height(), PreviewGeometry::kStripeSpacing);
    const QImage& image = tile(Style::windowBackground(palette), dpr);
    painter.fillRect(area, TiledBrush::make(image, kTile, area.topLeft() + QPointF(phase, 0)));
}

} // namespace DiagonalStripes
