// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "CropModel.h"

#include <fstream>
#include <QEventLoop>
#include <QImageWriter>
#include <string>

namespace BenchSupport {

QImage photo(QSize size, std::uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state & 31);
            const int band = (x + y + int(seed) * 97) / 11;
            row[x] = qRgb((band * 3 + grain) & 0xff, (band * 5 + y / 23 + grain) & 0xff,
                          (x / 17 + grain * 2) & 0xff);
        }
    }
    return image;
}

bool writeJpeg(const QString& path, QSize size, std::uint32_t seed)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(photo(size, seed));
}

void openAndWait(CropModel& model, const QStringList& paths)
{
    QEventLoop loop;
    QObject::connect(&model, &CropModel::openFinished, &loop, &QEventLoop::quit);
    model.open(paths);
    loop.exec();
}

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

void resetPeakResident()
{
    // Linux resets the high-water mark when 5 is written here.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace BenchSupport
