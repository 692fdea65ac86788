// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewGeometry.h"

#include "DropShadow.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace PreviewGeometry {

// Works out, purely from sizes and rectangles, where the preview's image, shadow, background
// pattern and loupe go. The fitted rectangle is the base for the rest of the view: boxInArea
// computes it inside the inset area, and toView and contentRect take it together with the image
// width to map image pixels into the view. The loupe functions stay in image pixels instead, and
// the edge that loupeStartEdge picks can be handed to loupeArea. Nothing is stored between calls.
QRectF fittedRect(qint64 imageW, qint64 imageH, QSizeF available)
{
    const qreal w = available.width();
    const qreal h = available.height();
    // Written as !(w > 0) so that a NaN size is refused along with zero and negative ones;
    // previewRect gives negative sizes for an area under 56 points.
    if (imageW < 1 || imageH < 1 || !(w > 0) || !(h > 0))
        return {};
    // The tighter axis decides: 400 x 200 in 300 x 300 gives min(0.75, 1.5) = 0.75, so a 300 x 150
    // box at (0, 75).
    const qreal s = std::min(w / qreal(imageW), h / qreal(imageH));
    const qreal fittedW = s * qreal(imageW);
    const qreal fittedH = s * qreal(imageH);
    return {(w - fittedW) * 0.5, (h - fittedH) * 0.5, fittedW, fittedH};
}

QRectF toView(const QRectF& fitted, qint64 imageW, const QRectF& imageRect)
{
    if (imageW < 1)
        return fitted;
    // One factor serves both axes because fittedRect keeps the aspect ratio, so the image height
    // is not needed.
    const qreal k = fitted.width() / qreal(imageW);
    return {fitted.x() + k * imageRect.x(), fitted.y() + k * imageRect.y(), k * imageRect.width(),
            k * imageRect.height()};
}

QRectF contentRect(const QRectF& fitted, qint64 imageW, const std::optional<QRectF>& content)
{
    if (!content || fitted.width() <= 0)
        return fitted;
    return toView(fitted, imageW, *content);
}

QRectF previewRect(QSizeF area)
{
    return QRectF(QPointF(), area)
        .adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
}

QRectF boxInArea(qint64 imageW, qint64 imageH, QSizeF area)
{
    const QRectF preview = previewRect(area);
    const QRectF box = fittedRect(imageW, imageH, preview.size());
    // An empty box is returned unmoved, so it does not pick up the inset as its position.
    return box.isEmpty() ? box : box.translated(preview.topLeft());
}

QRectF shadowRect(const QRectF& box)
{
    const qreal m = DropShadow::margin(kShadowBlur);
    return box.adjusted(-m, -m, m, m).translated(0, kShadowOffsetY);
}

QList<QRectF> checkerboardDarkSquares(QSizeF area)
{
    QList<QRectF> squares;
    for (int row = 0; kCheckerSquare * row < area.height(); ++row) {
        const qreal y = kCheckerSquare * row;
        // Odd rows start one square in. An area of 40 x 20 gets squares at x 0 and 32 in row 0,
        // and at 16 in row 1.
        for (qreal x = row % 2 == 0 ? 0 : kCheckerSquare; x < area.width(); x += 2 * kCheckerSquare)
            squares.append({x, y, kCheckerSquare, kCheckerSquare});
    }
    return squares;
}

QList<qreal> stripeStarts(QSizeF area)
{
    QList<qreal> starts;
    // Stripes lean right by the area's height on their way down, so they start that far to the
    // left to cover the bottom left corner: 30 x 20 gives -20, -10, 0, 10, 20.
    for (qreal x = -area.height(); x < area.width(); x += kStripeSpacing)
        starts.append(x);
    return starts;
}

namespace {

// Where along one axis the viewport starts for a point to be centred.
int loupeOrigin(int length, int viewport, qreal centre)
{
    // A negative origin centres the short image: length 100 in a viewport of 300 starts at -100.
    // Returning here also keeps the upper bound of the clamp below from going negative.
    if (length <= viewport)
        return (length - viewport) / 2;
    const int centred = int(std::lround(centre - viewport / 2.0));
    // With length 1000, viewport 300 and centre 950, the centred start of 800 is pulled back to
    // 700.
    return std::clamp(centred, 0, length - viewport);
}

} // namespace

Qt::Edge loupeStartEdge(QSize image, const std::optional<QRectF>& kept)
{
    if (!kept)
        return Qt::TopEdge;
    // The order of the entries settles ties, since the loop replaces the thinnest only with a
    // strictly smaller margin.
    const std::array<std::pair<Qt::Edge, qreal>, 4> margins{{
        {Qt::TopEdge, kept->top()},
        {Qt::LeftEdge, kept->left()},
        {Qt::BottomEdge, image.height() - kept->bottom()},
        {Qt::RightEdge, image.width() - kept->right()},
    }};
    std::optional<std::pair<Qt::Edge, qreal>> thinnest;
    for (const auto& margin : margins) {
        if (margin.second > 0 && (!thinnest || margin.second < thinnest->second))
            thinnest = margin;
    }
    return thinnest ? thinnest->first : Qt::TopEdge;
}

QRect loupeArea(QSize image, const QRectF& kept, Qt::Edge edge, QSize viewport)
{
    // Each case replaces one coordinate only; the other stays at the middle of the kept rectangle,
    // which is the middle of that edge.
    QPointF centre = kept.center();
    switch (edge) {
    case Qt::LeftEdge:
        centre.setX(kept.left());
        break;
    case Qt::RightEdge:
        centre.setX(kept.right());
        break;
    case Qt::TopEdge:
        centre.setY(kept.top());
        break;
    case Qt::BottomEdge:
        centre.setY(kept.bottom());
        break;
    }
    return {loupeOrigin(image.width(), viewport.width(), centre.x()),
            loupeOrigin(image.height(), viewport.height(), centre.y()), viewport.width(),
            viewport.height()};
}

} // namespace PreviewGeometry
