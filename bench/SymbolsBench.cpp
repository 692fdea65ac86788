// SPDX-License-Identifier: GPL-3.0-or-later
// The header paints its arrow on every tolerance step, and the drawer a
// check mark per saved row: a symbol painted again at the same size and
// colour, against what each such paint cost when every one read the SVG
// drawing and rendered it afresh (the reference leaves out the tinting,
// so it understates that cost).

#include "ui/Symbols.h"

#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const QRectF kArrow(0, 0, 12, 12);

void paintAgain(benchmark::State& state)
{
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (auto _ : state)
        Symbols::paint(painter, Symbol::ArrowRight, kArrow, Qt::darkGray);
    benchmark::DoNotOptimize(canvas.constBits());
}

void renderEachTime(benchmark::State& state)
{
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (auto _ : state) {
        QImage image(kArrow.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QSvgRenderer renderer(QStringLiteral(":/symbols/arrow-right.svg"));
            QPainter drawing(&image);
            drawing.setRenderHint(QPainter::Antialiasing);
            renderer.render(&drawing, kArrow);
        }
        painter.drawImage(kArrow, image);
    }
    benchmark::DoNotOptimize(canvas.constBits());
}

} // namespace

BENCHMARK(paintAgain)->Name("symbols/paintAgain")->Unit(benchmark::kMicrosecond);
BENCHMARK(renderEachTime)->Name("symbols/renderEachTime")->Unit(benchmark::kMicrosecond);
