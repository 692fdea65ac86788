// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "model/CropModel.h"
#include "model/MemoryBudget.h"

#include <fstream>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <string>
#include <sys/resource.h>

namespace BenchSupport {

// Diagonal colour bands with xorshift noise over them, written straight into the scan lines. The
// same size and seed give the same pixels, so runs stay comparable.
QImage photo(QSize size, std::uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    // The + 1 starts seed 0 at 1: xorshift never leaves a state of 0, which would make the grain
    // flat.
    std::uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state & 31);
            // Each band is 11 pixels wide along x and the seed shifts it. The channels wrap at
            // 256: band 85 with grain 1 gives red 255 + 1, so 0.
            const int band = (x + y + int(seed) * 97) / 11;
            row[x] = qRgb((band * 3 + grain) & 0xff, (band * 5 + y / 23 + grain) & 0xff,
                          (x / 17 + grain * 2) & 0xff);
        }
    }
    return image;
}

// Lays out a window in proportions of the size, the seed varying sidebar width, text, accents and
// hues.
QImage screenshot(QSize size, std::uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int w = size.width();
    const int h = size.height();
    const int bar = h / 18;
    const int sidebar = w / 5 + int(seed % 7) * 10;
    QLinearGradient title(0, 0, 0, bar);
    title.setColorAt(0, QColor(250, 250, 250));
    title.setColorAt(1, QColor(214, 214, 218));
    painter.fillRect(0, 0, w, bar, title);
    painter.fillRect(0, bar, sidebar, h - bar, QColor(222, 226, 232));
    painter.fillRect(sidebar, bar, w - sidebar, h - bar, Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(8, h / 70));
    painter.setFont(font);
    // A height of 1440 gives a 20-pixel font and a line of 30. The font's minimum of 8 keeps line
    // at 12 or more, so the loops below always advance.
    const int line = font.pixelSize() * 3 / 2;
    const QString words = QStringLiteral(
        "Trim margins folder queue export tolerance preview window image photo screen "
        "grab document archive settings colour profile metadata layout ");
    for (int y = bar + line; y < h - line; y += line * 2) {
        painter.setPen(QColor(40, 40, 48));
        painter.drawText(line, y, words.mid(int((seed + y) % 40), 18));
        // Buttons, an accent on a few.
        const QRectF button(sidebar + line, y - line, w / 9, line * 1.4);
        painter.setPen(QColor(180, 180, 186));
        // Rows are two lines apart, so every fifth gets the accent: at height 1440 and seed 0 the
        // quotients run 3, 5, 7, 9, and 5 is the first hit.
        painter.setBrush((y / line + seed) % 5 == 0 ? QColor(10, 120, 230) : QColor(246, 246, 248));
        painter.drawRoundedRect(button, line / 3, line / 3);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(button.translated(line / 2, 0), Qt::AlignVCenter, words.mid(6, 6));
        // Starts above 79 leave fewer than 60 of the 139 characters; mid then returns the shorter
        // rest.
        for (int x = sidebar + w / 9 + 2 * line; x < w - 4 * line; x += 40 * line)
            painter.drawText(x, y, words.mid(int((x + y + seed) % 90), 60));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(int((y + seed * 40) % 360), 140, 220));
        painter.drawEllipse(QPointF(w - 2 * line, y - line / 3), line / 2.5, line / 2.5);
    }
    const QSize thumbnail(w / 4, h / 4);
    // Drawn last, so it covers the text beneath it, and noisy, unlike the flat areas around it.
    painter.drawImage(QPoint(w - thumbnail.width() - line * 4, h - thumbnail.height() - line * 3),
                      photo(thumbnail, seed));
    return image;
}

bool writeJpeg(const QString& path, QSize size, std::uint32_t seed)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(photo(size, seed));
}

// One shaded, outlined shape on pure white. Position repeats every 5 seeds, its top moving from 15
// % to 23 % of the height, while the hue differs for 360 seeds.
QImage productShot(QSize size, std::uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF object(size.width() * 0.2, size.height() * (0.15 + (seed % 5) * 0.02),
                        size.width() * 0.55, size.height() * 0.6);
    QLinearGradient shade(object.topLeft(), object.bottomRight());
    shade.setColorAt(0, QColor::fromHsv(int(seed * 47 % 360), 120, 230));
    shade.setColorAt(1, QColor::fromHsv(int(seed * 47 % 360), 200, 90));
    painter.setPen(QPen(QColor(40, 40, 40), size.width() / 400.0));
    painter.setBrush(shade);
    painter.drawRoundedRect(object, object.width() / 12, object.width() / 12);
    return image;
}

// Encodes once and copies the file, so all names hold identical bytes. QFile::copy refuses an
// existing target: that returns false and leaves the earlier copies in place.
bool writeJpegCopies(const QString& path, QSize size, std::uint32_t seed, const QStringList& names)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(productShot(size, seed)))
        return false;
    for (const QString& name : names) {
        if (!QFile::copy(path, name))
            return false;
    }
    return true;
}

// Blocks until openFinished. The signal must arrive once exec is running, since a quit before it
// has no effect and the wait would not end.
void openAndWait(CropModel& model, const QStringList& paths)
{
    QEventLoop loop;
    QObject::connect(&model, &CropModel::openFinished, &loop, &QEventLoop::quit);
    model.open(paths);
    loop.exec();
}

// The process's high-water mark since it began or was last reset; 524288 kB reads as 512. Returns
// 0 where the line can't be found.
double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    }
    return 0;
}

// Lowers the mark to what is resident now, not to zero. A failed write goes unreported and the old
// peak stays.
void resetPeakResident()
{
    // Linux resets the high-water mark when 5 is written here.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A running total for the whole process, so a measurement is the difference of two readings.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// User and system time summed over all threads, so it can grow faster than the wall clock.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double systemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

// Takes totals over all iterations. Call it before anything else raises the peak, which is read
// here.
void setBatchCounters(benchmark::State& state, long faults, double cpu, double wall)
{
    state.counters["minflt"] =
        benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    // A ratio of totals, so not averaged per iteration: 24 CPU seconds over 4 of wall time are 6
    // cores.
    state.counters["cores"] = wall > 0 ? cpu / wall : 0;
    state.counters["peak_mb"] = peakResidentMiB();
    // The command line's, as a run started now would take it.
    state.counters["budget_mb"] = double(MemoryBudget::commandLineCapacity()) / (1024 * 1024);
}

} // namespace BenchSupport
