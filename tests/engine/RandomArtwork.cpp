// SPDX-License-Identifier: GPL-3.0-or-later
#include "RandomArtwork.h"

#include <algorithm>
#include <QPoint>
#include <QTest>

namespace {

// Builds reproducible images for checking artwork scans: a buffer is filled with pixels that
// barely count as background, then pixels that barely count as artwork are written over it. Pixels
// are measured either against the plain cut-offs or by distance from a border colour, and
// randomImage() hands the matching pair of makers to shared fill code. All values come from the
// caller's generator, so adding, dropping or reordering a draw changes the images a seed gives.
std::uint8_t between(QRandomGenerator& random, int low, int high)
{
    // bounded() leaves out its upper end, so the + 1 lets high itself come up. Needs low <= high.
    return std::uint8_t(random.bounded(low, high + 1));
}

// Background pixels just inside the cut-offs: barely too transparent, or
// barely white enough, with random other bytes (not premultiplied).
Rgba backgroundNear(QRandomGenerator& random, CropEngine::Cutoffs c)
{
    if (random.bounded(2) == 0)
        return {between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
                between(random, std::max(0, c.alpha - 2), c.alpha)};
    // Only the first channel hugs the cut-off: with c.white at 250 it is 250 to 252, the others
    // 250 to 255.
    return {between(random, c.white, std::min(255, c.white + 2)), between(random, c.white, 255),
            between(random, c.white, 255), between(random, 0, 255)};
}

// Artwork pixels just outside the cut-offs.
Rgba artworkNear(QRandomGenerator& random, CropEngine::Cutoffs c)
{
    // Needs c.alpha below 255, or no higher alpha is left to draw.
    Rgba pixel{between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
               between(random, c.alpha + 1, std::min(255, c.alpha + 3))};
    // One channel below the white cut-off is enough for artwork: with 250 it becomes 247 to 249.
    // Needs c.white of at least 1.
    pixel[random.bounded(3)] = between(random, std::max(0, c.white - 3), c.white - 1);
    return pixel;
}

// A colour byte barely within distance of the border's, on either side.
std::uint8_t nearEdge(QRandomGenerator& random, int border, int distance)
{
    // Picks a side where the result still fits a byte, tossing a coin only when both do. Border
    // 200 with distance 60 must go below, as 260 would wrap. A distance up to 128 leaves at least
    // one side for any border.
    const bool below = border - distance >= 0 && (border + distance > 255 || random.bounded(2));
    // Takes the outermost three values of that side: border 200 and distance 5 give 195 to 197 or
    // 203 to 205.
    return below ? between(random, border - distance, std::min(border, border - distance + 2))
                 : between(random, std::max(border, border + distance - 2), border + distance);
}

std::uint8_t within(QRandomGenerator& random, int border, int distance)
{
    return between(random, std::max(0, border - distance), std::min(255, border + distance));
}

// The same as backgroundNear and artworkNear around any border colour.
Rgba backgroundNear(QRandomGenerator& random, CropEngine::Cutoffs c, Rgba border)
{
    if (random.bounded(2) == 0)
        return {between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
                between(random, std::max(0, c.alpha - 2), c.alpha)};
    const int distance = 255 - c.white;
    Rgba pixel{within(random, border[0], distance), within(random, border[1], distance),
               within(random, border[2], distance), between(random, 0, 255)};
    const auto edge = random.bounded(3);
    pixel[edge] = nearEdge(random, border[edge], distance);
    return pixel;
}

Rgba artworkNear(QRandomGenerator& random, CropEngine::Cutoffs c, Rgba border)
{
    Rgba pixel{between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
               between(random, c.alpha + 1, std::min(255, c.alpha + 3))};
    // nearEdge() reaches up to two steps back inside the distance it is given, so adding 3 stays
    // wholly outside: a distance of 5 becomes 8 and gives 6 to 8 steps away.
    const auto channel = random.bounded(3);
    // One step past the distance, on a side that exists.
    pixel[channel] = nearEdge(random, border[channel], 255 - c.white + 3);
    return pixel;
}

QPoint pointFor(Placement placement, QRandomGenerator& random, int width, int height)
{
    const int x = int(random.bounded(width));
    const int y = int(random.bounded(height));
    switch (placement) {
    case Placement::TopLeft:
        return {0, 0};
    case Placement::TopRight:
        return {width - 1, 0};
    case Placement::BottomLeft:
        return {0, height - 1};
    case Placement::BottomRight:
        return {width - 1, height - 1};
    case Placement::TopEdge:
        return {x, 0};
    case Placement::BottomEdge:
        return {x, height - 1};
    case Placement::LeftEdge:
        return {0, y};
    case Placement::RightEdge:
        return {width - 1, y};
    default:
        // Inside and Several end up here, with columns from 1 to width - 2. A side of 1 or 2 has
        // no inner pixel and falls back to x or y.
        return {width > 2 ? 1 + int(random.bounded(width - 2)) : x,
                height > 2 ? 1 + int(random.bounded(height - 2)) : y};
    }
}

} // namespace

namespace {

template <class Background, class Artwork>
Pixels randomImageOf(Placement placement, QRandomGenerator& random, int width, int height,
                     Background backgroundNear, Artwork artworkNear)
{
    Pixels pixels(std::size_t(width) * std::size_t(height) * 4);
    const auto put = [&](std::int64_t index, Rgba pixel) {
        std::copy(pixel.begin(), pixel.end(), pixels.begin() + index * 4);
    };
    for (std::int64_t i = 0; i < std::int64_t(width) * height; ++i) {
        if (placement == Placement::RandomBytes ||
            (placement == Placement::SparseBytes && random.bounded(100) == 0))
            put(i, {between(random, 0, 255), between(random, 0, 255), between(random, 0, 255),
                    between(random, 0, 255)});
        else
            put(i, backgroundNear());
    }
    if (placement == Placement::Nothing || placement == Placement::SparseBytes ||
        placement == Placement::RandomBytes)
        return pixels;
    // Two to six pixels for Several. Points may coincide, so fewer can remain visible.
    const int count = placement == Placement::Several ? 2 + int(random.bounded(5)) : 1;
    for (int n = 0; n < count; ++n) {
        const QPoint at = pointFor(placement, random, width, height);
        put(std::int64_t(at.y()) * width + at.x(), artworkNear());
    }
    return pixels;
}

} // namespace

Pixels randomImage(Placement placement, QRandomGenerator& random, int width, int height,
                   CropEngine::Cutoffs c)
{
    return randomImageOf(
        placement, random, width, height, [&] { return backgroundNear(random, c); },
        [&] { return artworkNear(random, c); });
}

Pixels randomImage(Placement placement, QRandomGenerator& random, int width, int height,
                   CropEngine::Cutoffs c, Rgba border)
{
    return randomImageOf(
        placement, random, width, height, [&] { return backgroundNear(random, c, border); },
        [&] { return artworkNear(random, c, border); });
}

void addRandomImageTable()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<quint32>("seed");

    const struct
    {
        Placement placement;
        const char* name;
    } placements[] = {
        {Placement::TopLeft, "top left"},
        {Placement::TopRight, "top right"},
        {Placement::BottomLeft, "bottom left"},
        {Placement::BottomRight, "bottom right"},
        {Placement::TopEdge, "top edge"},
        {Placement::BottomEdge, "bottom edge"},
        {Placement::LeftEdge, "left edge"},
        {Placement::RightEdge, "right edge"},
        {Placement::Inside, "inside"},
        {Placement::Several, "several"},
        {Placement::Nothing, "nothing"},
        {Placement::SparseBytes, "sparse bytes"},
        {Placement::RandomBytes, "random bytes"},
    };
    // Seeds run from 1 to 1092 (12 widths, 7 heights, 13 placements). A size or placement inserted
    // in the lists shifts the seeds, and so the images, of later rows.
    quint32 seed = 1;
    for (const int width : {1, 2, 3, 7, 8, 15, 17, 31, 33, 63, 65, 127}) {
        for (const int height : {1, 2, 3, 5, 8, 17, 40}) {
            for (const auto& p : placements) {
                QTest::addRow("%dx%d %s", width, height, p.name)
                    << width << height << p.placement << seed++;
            }
        }
    }
}

RandomImageRow fetchRandomImageRow()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Placement, placement);
    QFETCH(quint32, seed);
    // The generator starts anew from the row's seed, so a failing row can be repeated alone.
    return {width, height, placement, QRandomGenerator(seed)};
}

QString describe(const std::optional<QRectF>& rect)
{
    if (!rect)
        return QStringLiteral("none");
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect->x())
        .arg(rect->y())
        .arg(rect->width())
        .arg(rect->height());
}
