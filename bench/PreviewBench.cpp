// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of the image preview during its reveal, for a 24-megapixel and
// a 1-megapixel image: a frame must cost the same whatever the image's size,
// since it paints a copy already scaled to the box. Against it, the plain
// way of drawing the full image scaled into the box every frame, and the
// scaling itself, which the preview does once per image and size. And one
// slider step on the 24-megapixel image: the scan and a repaint of the
// preview area, which has to fit in one 60 Hz frame. Also the stripes behind
// the preview from their tile against stroking each line, and the shadow's
// blur, made once per settled size. And the loupe: a frame at actual pixels
// around an edge of the 24-megapixel image, which reads only the tile in
// view, with the heap it takes at its peak (nothing image-sized). And the
// queue's grid: a screenful of tiles of a 1,000-image queue drawn from the
// thumbnails the queue holds, scrolled on by each frame.

#include "BenchSupport.h"
#include "DiagonalStripes.h"
#include "DropShadow.h"
#include "HeapCount.h"
#include "ImagePreview.h"
#include "model/CropModel.h"
#include "PreviewArea.h"
#include "QueueGrid.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

const QSize kView(1200, 800);
constexpr int kInset = 28;

// A photo with white margins on every side, so the reveal has edges to
// dim and an outline to move.
QImage framedPhoto(QSize size, std::uint32_t seed)
{
    QImage image = BenchSupport::photo(size, seed);
    QPainter painter(&image);
    const int mx = size.width() / 10;
    const int my = size.height() / 8;
    painter.fillRect(0, 0, size.width(), my, Qt::white);
    painter.fillRect(0, size.height() - my, size.width(), my, Qt::white);
    painter.fillRect(0, 0, mx, size.height(), Qt::white);
    painter.fillRect(size.width() - mx, 0, mx, size.height(), Qt::white);
    return image;
}

struct Scene
{
    QTemporaryDir dir;
    BenchSupport::NoDialogs dialogs;
    std::unique_ptr<CropModel> model;
};

// One opened model per image size, kept for the whole run.
Scene& scene(QSize size)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& slot = scenes[size.width()];
    if (!slot) {
        slot = std::make_unique<Scene>();
        const QString path = slot->dir.filePath(QStringLiteral("photo.png"));
        QImageWriter writer(path, "png");
        writer.setCompression(1);
        writer.write(framedPhoto(size, 7));
        slot->model = std::make_unique<CropModel>(&slot->dialogs);
        BenchSupport::openAndWait(*slot->model, {path});
        while (!slot->model->activeImageIsFull())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return *slot;
}

QSize sizeOf(const benchmark::State& state)
{
    return {int(state.range(0)), int(state.range(1))};
}

void midReveal(ImagePreview& preview)
{
    preview.triggerReveal();
    QCoreApplication::processEvents();
    SpringAnimation* animation = preview.focusAnimation();
    animation->pause();
    animation->setCurrentTime(animation->duration() / 2);
}

void previewFrame(benchmark::State& state)
{
    Scene& s = scene(sizeOf(state));
    ImagePreview preview(s.model.get());
    preview.resize(kView);
    preview.show();
    midReveal(preview);
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    preview.render(&frame); // warm-up: scales the picture, blurs the shadow
    HeapCount::start();
    for (auto _ : state) {
        preview.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["heapPeakBytes"] = double(HeapCount::peak());
}

// Each frame shows another edge, so no tile is read from a warm cache.
void loupeFrame(benchmark::State& state)
{
    Scene& s = scene(sizeOf(state));
    ImagePreview preview(s.model.get());
    preview.resize(kView);
    preview.show();
    midReveal(preview);
    SpringAnimation* animation = preview.focusAnimation();
    animation->setCurrentTime(animation->duration());
    preview.setActualPixels(true);
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    preview.render(&frame);
    constexpr Qt::Edge kEdges[] = {Qt::LeftEdge, Qt::TopEdge, Qt::RightEdge, Qt::BottomEdge};
    std::size_t next = 0;
    HeapCount::start();
    for (auto _ : state) {
        preview.showEdge(kEdges[next++ % 4]);
        preview.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["heapPeakBytes"] = double(HeapCount::peak());
}

// The reference: the full image smoothly scaled into the box on every frame.
void scaledEveryFrame(benchmark::State& state)
{
    Scene& s = scene(sizeOf(state));
    const QImage image = s.model->activeImage();
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), kView), image);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// What the preview pays once per image and once per settled size.
void scaleOnce(benchmark::State& state)
{
    Scene& s = scene(sizeOf(state));
    const QImage image = s.model->activeImage();
    for (auto _ : state) {
        QImage copy = image.scaled(kView, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(copy.constBits());
    }
}

// The shadow's blur, the rest of what a settled size costs.
void shadowOnce(benchmark::State& state)
{
    for (auto _ : state) {
        QImage shadow = DropShadow::render(kView, 10, 16, QColor(0, 0, 0, 71), 1);
        benchmark::DoNotOptimize(shadow.constBits());
    }
}

// The preview area's stripes from their tile, against stroking every line.
void stripesTiled(benchmark::State& state)
{
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        DiagonalStripes::paint(painter, QRectF(QPointF(0, 0), kView), QPalette());
    }
}

void stripesStroked(benchmark::State& state)
{
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame.rect(), QPalette().color(QPalette::Window));
        QColor grey = QColor::fromRgbF(0.56f, 0.56f, 0.58f, 0.05f);
        painter.setPen(QPen(grey, 1.5, Qt::SolidLine, Qt::FlatCap));
        const qreal h = kView.height();
        for (qreal x = -h; x < kView.width(); x += 10)
            painter.drawLine(QPointF(x, 0), QPointF(x + h, h));
    }
}

void sliderStep(benchmark::State& state)
{
    Scene& s = scene(sizeOf(state));
    PreviewArea area(s.model.get());
    area.resize(kView + QSize(2 * kInset, 2 * kInset));
    area.show();
    QCoreApplication::processEvents();
    QImage frame(area.size(), QImage::Format_ARGB32_Premultiplied);
    area.render(&frame);
    bool high = false;
    for (auto _ : state) {
        high = !high;
        s.model->setTolerance(high ? 60 : 25);
        area.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    s.model->setTolerance(25);
}

// A thousand copies of one framed photo: each its own file and item, with
// its own thumbnail, plan and trim outline.
void gridFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("photo0.png"));
    if (!framedPhoto(QSize(600, 400), 11).save(first)) {
        state.SkipWithError("could not write the image");
        return;
    }
    QStringList paths{first};
    for (int i = 1; i < count; ++i) {
        paths << dir.filePath(QStringLiteral("photo%1.png").arg(i));
        if (!QFile::copy(first, paths.last())) {
            state.SkipWithError("could not copy the image");
            return;
        }
    }
    BenchSupport::NoDialogs dialogs;
    CropModel model(&dialogs);
    BenchSupport::openAndWait(model, paths);
    if (model.items().size() != count) {
        state.SkipWithError("not every image was queued");
        return;
    }
    QueueGrid grid(&model);
    grid.resize(kView);
    grid.show();
    QCoreApplication::processEvents();
    QImage frame(kView, QImage::Format_ARGB32_Premultiplied);
    grid.render(&frame);
    QScrollBar* bar = grid.verticalScrollBar();
    HeapCount::start();
    for (auto _ : state) {
        // A step of a smooth scroll, through the whole queue and round.
        bar->setValue(bar->value() + 97 > bar->maximum() ? 0 : bar->value() + 97);
        grid.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["heapPeakBytes"] = double(HeapCount::peak());
    state.counters["scrollRange"] = double(bar->maximum());
}

} // namespace

BENCHMARK(gridFrame)
    ->Name("paint/grid1000")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(previewFrame)
    ->Name("paint/preview24mp")
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(loupeFrame)
    ->Name("paint/loupe24mp")
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(previewFrame)
    ->Name("paint/preview1mp")
    ->Args({1224, 816})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(scaledEveryFrame)
    ->Name("paint/scaledEveryFrame24mp")
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(scaleOnce)
    ->Name("paint/scaleOnce24mp")
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(shadowOnce)->Name("paint/shadowOnce")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stripesTiled)->Name("paint/stripesTiled")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stripesStroked)
    ->Name("paint/stripesStroked")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(sliderStep)
    ->Name("paint/sliderStep24mp")
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
