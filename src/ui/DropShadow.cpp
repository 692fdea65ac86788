#include "DropShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace DropShadow {

namespace {

// One pass of a running-sum box blur of half-width r along a line of n
// values that stride apart; scratch holds the line's copy.
void boxLine(std::uint8_t* line, int n, std::ptrdiff_t stride, int r, std::vector<int>& scratch)
{
    for (int i = 0; i < n; ++i)
        scratch[std::size_t(i)] = line[i * stride];
    const int width = 2 * r + 1;
    int sum = 0;
    // Outside the line is transparent: the image has a margin of zeros.
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        sum += scratch[std::size_t(i)];
    for (int i = 0; i < n; ++i) {
        line[i * stride] = std::uint8_t((sum + width / 2) / width);
        const int in = i + r + 1;
        const int out = i - r;
        if (in < n)
            sum += scratch[std::size_t(in)];
        if (out >= 0)
            sum -= scratch[std::size_t(out)];
    }
}

// Three box passes each way come close to a Gaussian of sigma about r.
void blurAlpha(QImage& alpha, int r)
{
    if (r < 1)
        return;
    const int w = alpha.width();
    const int h = alpha.height();
    const std::ptrdiff_t bpl = alpha.bytesPerLine();
    std::vector<int> scratch(std::size_t(std::max(w, h)));
    std::uint8_t* bits = alpha.bits();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(bits + y * bpl, w, 1, r, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(bits + x, h, bpl, r, scratch);
    }
}

} // namespace

qreal margin(qreal blur)
{
    // Three sigmas, with sigma half the blur radius.
    return std::ceil(1.5 * blur);
}

QImage render(QSizeF size, qreal radius, qreal blur, const QColor& colour, qreal devicePixelRatio)
{
    const qreal m = margin(blur);
    const QSize pixels = ((size + QSizeF(2 * m, 2 * m)) * devicePixelRatio).toSize();
    if (size.isEmpty() || pixels.isEmpty())
        return {};

    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(m, m), size), radius, radius);
        painter.fillPath(shape, Qt::black);
    }
    blurAlpha(alpha, int(std::lround(blur / 2 * devicePixelRatio)));

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(colour.rgba());
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* a = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const unsigned k = a[x];
            out[x] = qRgba(qRed(premultiplied) * k / 255, qGreen(premultiplied) * k / 255,
                           qBlue(premultiplied) * k / 255, qAlpha(premultiplied) * k / 255);
        }
    }
    shadow.setDevicePixelRatio(devicePixelRatio);
    return shadow;
}

} // namespace DropShadow
