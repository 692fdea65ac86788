// SPDX-License-Identifier: GPL-3.0-or-later
// The queue drawer paints each visible row from the item's 128-pixel
// thumbnail, scaled down smoothly once per thumbnail and size and then
// kept. The reference is the same row with a thumbnail already at the
// painted size: the difference is what finding the kept copy costs.
// Reports the time to paint one screenful of 20 rows.

#include "BenchSupport.h"
#include "model/CropModel.h"
#include "QueueListModel.h"
#include "QueueRowDelegate.h"

#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 20;
constexpr int kWidth = 208;

void paintRows(benchmark::State& state, QSize imageSize)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < kRows; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.png").arg(i));
        if (!BenchSupport::photo(imageSize, std::uint32_t(i + 1)).save(path)) {
            state.SkipWithError("could not write the images");
            return;
        }
        paths << path;
    }
    BenchSupport::NoDialogs dialogs;
    CropModel model(&dialogs);
    BenchSupport::openAndWait(model, paths);
    if (model.items().size() != kRows) {
        state.SkipWithError("not every image was queued");
        return;
    }
    QueueListModel rows(&model);
    QueueRowDelegate delegate;
    QImage canvas(kWidth, kRows * QueueRowDelegate::kRowHeight,
                  QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (int row = 0; row < kRows; ++row) {
            option.rect =
                QRect(0, row * QueueRowDelegate::kRowHeight, kWidth, QueueRowDelegate::kRowHeight);
            delegate.paint(&painter, option, rows.index(row));
        }
    }
    benchmark::DoNotOptimize(canvas.constBits());
    state.counters["thumbnail_px"] = double(model.items().first().thumbnail.size().width());
}

} // namespace

// Photos of 3:2, whose thumbnails are 128 × 85, shown at 34 × 23.
BENCHMARK_CAPTURE(paintRows, scaled, QSize(600, 400))
    ->Name("drawer/paint20Rows/scaledThumbnails")
    ->Unit(benchmark::kMicrosecond);
// Images at the painted size already: nothing to scale.
BENCHMARK_CAPTURE(paintRows, reference, QSize(34, 23))
    ->Name("drawer/paint20Rows/reference")
    ->Unit(benchmark::kMicrosecond);
