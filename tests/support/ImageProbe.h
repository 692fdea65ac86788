// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdlib>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QString>

// The Qt format a file's content says it is, whatever its name.
inline QByteArray formatOf(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// The largest difference of a colour channel between a and b over the
// pixels within.
inline int largestDifference(const QImage& a, const QImage& b, QRect within)
{
    int largest = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Whether each colour channel of pixel is within slack of expected's.
inline bool nearRgb(QRgb pixel, QRgb expected, int slack = 3)
{
    return std::abs(qRed(pixel) - qRed(expected)) <= slack &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= slack &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= slack;
}

// "r,g,b", for a failure's message.
inline QString rgbText(QRgb pixel)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}
