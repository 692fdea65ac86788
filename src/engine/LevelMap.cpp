// SPDX-License-Identifier: GPL-3.0-or-later
#include "BorderColour.h"
#include "DustScan.h"
#include "engine/CropEngine.h"
#include "PremultipliedSrgb.h"
#include "ToleranceLevels.h"

#include <algorithm>
#include <vector>

namespace CropEngine {

namespace {

// Small enough that a converted strip of a wide photo stays in the cache
// while it is read, as the profile reads it.
constexpr int kConvertedRows = 16;

// One border colour's levels, which count from fromLevel on.
struct Plane
{
    std::size_t fromLevel = 0;
    std::vector<std::uint16_t> levels;
};

const Plane& planeAt(const std::vector<Plane>& planes, std::size_t level)
{
    const auto after =
        std::upper_bound(planes.begin(), planes.end(), level,
                         [](std::size_t l, const Plane& plane) { return l < plane.fromLevel; });
    return *(after - 1);
}

// A pixel's level as the profile's scan judges it: the levels at which it
// is artwork are those below it. near gives a colour byte's nearness to the
// border colour's; with opaque the alpha byte is not read.
template <class Near>
void levelsOf(const std::uint8_t* line, std::int64_t width, bool opaque, Near near,
              std::uint16_t* out)
{
    const ToleranceLevels::Table& table = ToleranceLevels::table();
    for (std::int64_t x = 0; x < width; ++x) {
        const std::uint8_t* pixel = line + x * 4;
        const std::uint8_t least =
            std::min({near(pixel[0], 0), near(pixel[1], 1), near(pixel[2], 2)});
        const std::uint16_t level = table.colourCount[least];
        out[x] = opaque ? level : std::min(level, table.alphaCount[pixel[3]]);
    }
}

void addRows(Plane& plane, BorderColour::Rgb border, const std::uint8_t* first, std::int64_t stride,
             std::int64_t top, std::int64_t count, std::int64_t width, bool opaque)
{
    for (std::int64_t r = 0; r < count; ++r) {
        const std::uint8_t* line = first + r * stride;
        std::uint16_t* out = plane.levels.data() + (top + r) * width;
        if (border == BorderColour::kWhite)
            levelsOf(
                line, width, opaque, [](std::uint8_t byte, int) { return byte; }, out);
        else
            levelsOf(
                line, width, opaque,
                [&border](std::uint8_t byte, int channel) {
                    return ToleranceLevels::nearness(byte, border[std::size_t(channel)]);
                },
                out);
    }
}

} // namespace

struct LevelMap::Data
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<Plane> planes{Plane{}};
};

LevelMap::LevelMap()
{
    static const auto empty = std::make_shared<const Data>();
    m_data = empty;
}

LevelMap::LevelMap(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

std::optional<LevelMap> LevelMap::fromImage(const QImage& image, Background background)
{
    if (!PremultipliedSrgb::fits(image))
        return std::nullopt;
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    const auto border =
        BorderColour::borderOfRows(background, width, PremultipliedSrgb::rowsOf(image, 0, 1),
                                   PremultipliedSrgb::rowsOf(image, image.height() - 1, 1));
    if (!border)
        return std::nullopt;
    // White below the level the corners agree from, as the profile holds.
    std::vector<std::pair<Plane, BorderColour::Rgb>> planes;
    if (border->fromLevel > 0)
        planes.push_back({Plane{0, {}}, BorderColour::kWhite});
    planes.push_back({Plane{border->fromLevel, {}}, border->colour});

    const PremultipliedSrgb::Layout layout = PremultipliedSrgb::layoutOf(image);
    const bool reversed =
        layout != PremultipliedSrgb::Layout::Other && PremultipliedSrgb::colourBytesReversed(image);
    Data data{width, height, {}};
    // Named, not bound: a lambda below uses the plane, which a structured
    // binding cannot be captured as before C++20's later compilers.
    for (auto& planeAndColour : planes) {
        Plane& plane = planeAndColour.first;
        const auto& colour = planeAndColour.second;
        plane.levels.resize(std::size_t(width * height));
        const BorderColour::Rgb bytes =
            reversed ? BorderColour::Rgb{colour[2], colour[1], colour[0]} : colour;
        if (layout != PremultipliedSrgb::Layout::Other) {
            addRows(plane, bytes, image.constBits(), image.bytesPerLine(), 0, height, width,
                    layout == PremultipliedSrgb::Layout::Opaque);
        } else if (!PremultipliedSrgb::forEachStrip(
                       image, kConvertedRows, [&](const QImage& strip, int top) {
                           addRows(plane, bytes, strip.constBits(), strip.bytesPerLine(), top,
                                   strip.height(), width, false);
                       })) {
            return std::nullopt;
        }
        data.planes.push_back(std::move(plane));
    }
    return LevelMap(std::make_shared<const Data>(std::move(data)));
}

std::optional<LevelMap> LevelMap::united(std::span<const LevelMap> maps)
{
    if (maps.empty())
        return std::nullopt;
    const LevelMap& first = maps.front();
    // A plane starts wherever any frame's does; within one, every frame
    // keeps one colour, so the highest level any frame gives is the union's.
    std::vector<std::size_t> starts;
    for (const LevelMap& map : maps) {
        if (map.width() != first.width() || map.height() != first.height())
            return std::nullopt;
        for (const Plane& plane : map.m_data->planes)
            starts.push_back(plane.fromLevel);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    Data data{first.width(), first.height(), {}};
    for (const std::size_t start : starts) {
        Plane plane = planeAt(first.m_data->planes, start);
        plane.fromLevel = start;
        for (const LevelMap& map : maps.subspan(1)) {
            const std::vector<std::uint16_t>& other = planeAt(map.m_data->planes, start).levels;
            std::transform(plane.levels.begin(), plane.levels.end(), other.begin(),
                           plane.levels.begin(),
                           [](std::uint16_t a, std::uint16_t b) { return std::max(a, b); });
        }
        data.planes.push_back(std::move(plane));
    }
    return LevelMap(std::make_shared<const Data>(std::move(data)));
}

std::int64_t LevelMap::width() const
{
    return m_data->width;
}

std::int64_t LevelMap::height() const
{
    return m_data->height;
}

std::optional<QRectF> contentRect(const LevelMap& map, double tolerance, int ignoreSpecks)
{
    // Also taken for NaN, as in the pixel scan.
    if (!(tolerance > 0))
        return QRectF(0, 0, double(map.width()), double(map.height()));
    const std::size_t level = ToleranceLevels::levelFor(tolerance);
    const Plane& plane = planeAt(map.m_data->planes, level);
    return DustScan::bounds(plane.levels.data(), map.width(), map.height(), std::uint16_t(level),
                            ignoreSpecks);
}

std::optional<QRectF> keptRect(const LevelMap& map, double tolerance, int margin, int ignoreSpecks)
{
    return keptRect(contentRect(map, tolerance, ignoreSpecks),
                    QSize(int(map.width()), int(map.height())), margin);
}

} // namespace CropEngine
