// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace DropShadow {

namespace {

// A sum of 2r + 1 bytes divided by their count, rounded, by a multiply: a
// division per pixel and pass would cost more than the rest of the blur.
struct Average
{
    explicit Average(int r) : count(2 * r + 1), factor((1 << 16) / count + 1) {}
    std::uint8_t operator()(int sum) const
    {
        return std::uint8_t(std::min(255, ((sum + count / 2) * factor) >> 16));
    }
    int count;
    int factor;
};

// One pass of a running-sum box blur of half-width r along a row of n
// values; scratch holds the row's copy. Outside the image is transparent
// (the image has a margin of zeros).
void boxRow(std::uint8_t* row, int n, int r, std::vector<int>& scratch)
{
    for (int i = 0; i < n; ++i)
        scratch[std::size_t(i)] = row[i];
    const Average average(r);
    int sum = 0;
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        sum += scratch[std::size_t(i)];
    for (int i = 0; i < n; ++i) {
        row[i] = average(sum);
        if (i + r + 1 < n)
            sum += scratch[std::size_t(i + r + 1)];
        if (i - r >= 0)
            sum -= scratch[std::size_t(i - r)];
    }
}

// The same down the columns, a whole row at a time so that memory is read
// in order: sums holds one running sum per column.
void boxColumns(QImage& alpha, const QImage& source, int r, std::vector<int>& sums)
{
    const int w = alpha.width();
    const int h = alpha.height();
    const Average average(r);
    std::fill(sums.begin(), sums.begin() + w, 0);
    const auto add = [&](int y, int sign) {
        const std::uint8_t* in = source.constScanLine(y);
        for (int x = 0; x < w; ++x)
            sums[std::size_t(x)] += sign * in[x];
    };
    for (int y = 0; y <= std::min(r, h - 1); ++y)
        add(y, 1);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = alpha.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = average(sums[std::size_t(x)]);
        if (y + r + 1 < h)
            add(y + r + 1, 1);
        if (y - r >= 0)
            add(y - r, -1);
    }
}

// Three box passes each way come close to a Gaussian of sigma about r.
void blurAlpha(QImage& alpha, int r)
{
    if (r < 1)
        return;
    std::vector<int> scratch(std::size_t(std::max(alpha.width(), alpha.height())));
    QImage source(alpha.size(), alpha.format());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxRow(alpha.scanLine(y), alpha.width(), r, scratch);
        std::swap(source, alpha);
        boxColumns(alpha, source, r, scratch);
    }
}

} // namespace

qreal margin(qreal blur)
{
    // With sigma half the blur radius: 2.75 sigmas out, an edge's blur is
    // under 0.3 % of its strength, less than one step of 8-bit alpha, so
    // nothing visible lies further out.
    return std::ceil(1.375 * blur);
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
    QRgb shades[256];
    for (unsigned k = 0; k < 256; ++k)
        shades[k] = qRgba(qRed(premultiplied) * k / 255, qGreen(premultiplied) * k / 255,
                          qBlue(premultiplied) * k / 255, qAlpha(premultiplied) * k / 255);
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* a = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            out[x] = shades[a[x]];
    }
    shadow.setDevicePixelRatio(devicePixelRatio);
    return shadow;
}

} // namespace DropShadow
