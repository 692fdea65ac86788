// SPDX-License-Identifier: GPL-3.0-or-later
#include "DustFixtures.h"

#include <QPainter>
#include <QTest>
#include <vector>

namespace DustFixtures {

namespace {

constexpr QSize kCanvas{240, 200};
constexpr QRect kArt{80, 70, 80, 60};

// Every speck and dot, the art first.
std::vector<QRect> shapes(int n, Extra extra)
{
    std::vector<QRect> all{kArt};
    // A row of specks of every size up to n along the top and the bottom
    // edge, 22 pixels apart, and one of n beside the art on either side.
    for (int k = 1; k <= n; ++k) {
        all.emplace_back(6 + (k - 1) * 22, 6, k, k);
        all.emplace_back(6 + (k - 1) * 22, kCanvas.height() - 6 - k, k, k);
    }
    all.emplace_back(6, 96, n, n);
    all.emplace_back(kCanvas.width() - 6 - n, 96, n, n);
    switch (extra) {
    case Extra::None:
        break;
    case Extra::WideDot:
        all.emplace_back(200, 160, n + 1, n);
        break;
    case Extra::NearSpeck:
        all.emplace_back(kArt.right() + n, 100, n, n);
        break;
    case Extra::FarSpeck:
        all.emplace_back(kArt.right() + 1 + n, 100, n, n);
        break;
    }
    return all;
}

} // namespace

QImage image(int speck, Extra extra)
{
    QImage canvas(kCanvas, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    for (const QRect& shape : shapes(speck, extra))
        painter.fillRect(shape, Qt::black);
    return canvas;
}

QRect expected(int speck, Extra extra)
{
    const std::vector<QRect> all = shapes(speck, extra);
    if (extra == Extra::WideDot || extra == Extra::NearSpeck)
        return kArt.united(all.back());
    return kArt;
}

QRect plain(int speck, Extra extra)
{
    QRect box;
    for (const QRect& shape : shapes(speck, extra))
        box = box.united(shape);
    return box;
}

void addTable()
{
    QTest::addColumn<int>("speck");
    QTest::addColumn<Extra>("extra");
    const std::pair<Extra, const char*> extras[] = {{Extra::None, "specks"},
                                                    {Extra::WideDot, "wide dot"},
                                                    {Extra::NearSpeck, "near speck"},
                                                    {Extra::FarSpeck, "far speck"}};
    for (int n = 1; n <= 8; ++n) {
        for (const auto& [extra, name] : extras)
            QTest::addRow("%s %d", name, n) << n << extra;
    }
}

} // namespace DustFixtures
