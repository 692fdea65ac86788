// SPDX-License-Identifier: GPL-3.0-or-later
#include "BorderColour.h"
#include "engine/CropEngine.h"
#include "LevelScan.h"
#include "PremultipliedSrgb.h"
#include "ToleranceLevels.h"

#include <algorithm>
#include <vector>

namespace CropEngine {

namespace {

// The levels for one border colour, which counts from fromLevel on.
struct Segment
{
    std::size_t fromLevel = 0;
    QRgb colour = 0xFFFFFFFF;
    std::vector<std::uint16_t> rows;
    std::vector<std::uint16_t> columns;

    bool operator==(const Segment& other) const = default;
};

// Small enough that a converted strip of a wide photo stays in the cache
// while it is read.
constexpr int kStripRows = 16;

// By rising fromLevel, the first from 0.
const Segment& segmentAt(const std::vector<Segment>& segments, std::size_t level)
{
    const auto after = std::upper_bound(
        segments.begin(), segments.end(), level,
        [](std::size_t l, const Segment& segment) { return l < segment.fromLevel; });
    return *(after - 1);
}

BorderColour::Rgb reversed(BorderColour::Rgb colour)
{
    return {colour[2], colour[1], colour[0]};
}

// One scan per colour the border takes, each fed the same rows by read(scans),
// so a strip is converted once for all of them. reverse: the rows hold their
// colour bytes as blue, green, red.
template <class Read>
std::vector<Segment> scanned(std::int64_t width, std::int64_t height,
                             const BorderColour::Border& border, bool reverse, Read read)
{
    std::vector<Segment> segments;
    if (border.fromLevel > 0)
        segments.push_back({0, 0xFFFFFFFF, {}, {}});
    segments.push_back({border.fromLevel, BorderColour::rgbOf(border.colour), {}, {}});
    std::vector<LevelScan> scans;
    for (const Segment& segment : segments) {
        const BorderColour::Rgb colour = BorderColour::bytesOf(segment.colour);
        scans.emplace_back(width, height, reverse ? reversed(colour) : colour);
    }
    if (!read(scans))
        return {};
    for (std::size_t k = 0; k < segments.size(); ++k) {
        LevelScan::Levels levels = std::move(scans[k]).finish();
        segments[k].rows = std::move(levels.rows);
        segments[k].columns = std::move(levels.columns);
    }
    return segments;
}

} // namespace

struct Profile::Data
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<Segment> segments{Segment{}};
};

Profile::Profile()
{
    static const auto empty = std::make_shared<const Data>();
    m_data = empty;
}

Profile::Profile(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

std::optional<Profile> Profile::fromImage(const QImage& image, Background background)
{
    if (!PremultipliedSrgb::fits(image))
        return std::nullopt;
    BorderColour::Border border;
    if (background.kind() != Background::Kind::Auto) {
        border = BorderColour::borderFor(background, {});
    } else {
        // The corners as the conversion gives them, whatever the layout.
        const QImage top = PremultipliedSrgb::converted(PremultipliedSrgb::rowsOf(image, 0, 1));
        const QImage bottom =
            PremultipliedSrgb::converted(PremultipliedSrgb::rowsOf(image, image.height() - 1, 1));
        if (top.isNull() || bottom.isNull())
            return std::nullopt;
        border = BorderColour::borderFor(
            background,
            BorderColour::cornersOf(top.constBits(), bottom.constBits(), image.width()));
    }

    const PremultipliedSrgb::Layout layout = PremultipliedSrgb::layoutOf(image);
    std::vector<Segment> segments;
    if (layout != PremultipliedSrgb::Layout::Other) {
        segments = scanned(
            image.width(), image.height(), border, PremultipliedSrgb::colourBytesReversed(image),
            [&](std::vector<LevelScan>& scans) {
                for (LevelScan& scan : scans)
                    scan.addRows(image.constBits(), image.bytesPerLine(), 0, image.height(),
                                 layout == PremultipliedSrgb::Layout::Opaque);
                return true;
            });
    } else {
        segments = scanned(image.width(), image.height(), border, false,
                           [&](std::vector<LevelScan>& scans) {
                               return PremultipliedSrgb::forEachStrip(
                                   image, kStripRows, [&](const QImage& strip, int top) {
                                       for (LevelScan& scan : scans)
                                           scan.addRows(strip.constBits(), strip.bytesPerLine(),
                                                        top, strip.height(), false);
                                   });
                           });
    }
    if (segments.empty())
        return std::nullopt;
    return Profile(
        std::make_shared<const Data>(Data{image.width(), image.height(), std::move(segments)}));
}

Profile Profile::fromBuffer(const Buffer& buffer, Background background)
{
    const std::uint8_t* pixels = buffer.pixels().data();
    const std::int64_t row = buffer.width() * 4;
    const BorderColour::Border border = BorderColour::borderFor(
        background,
        BorderColour::cornersOf(pixels, pixels + (buffer.height() - 1) * row, buffer.width()));
    std::vector<Segment> segments =
        scanned(buffer.width(), buffer.height(), border, false, [&](std::vector<LevelScan>& scans) {
            for (LevelScan& scan : scans)
                scan.addRows(pixels, row, 0, buffer.height(), false);
            return true;
        });
    return Profile(
        std::make_shared<const Data>(Data{buffer.width(), buffer.height(), std::move(segments)}));
}

std::optional<Profile> Profile::united(std::span<const Profile> profiles)
{
    if (profiles.empty())
        return std::nullopt;
    const Profile& first = profiles.front();
    // A segment starts wherever any frame's does; within one, every frame
    // keeps one colour, so the highest level any frame gives is the union's.
    std::vector<std::size_t> starts;
    for (const Profile& profile : profiles) {
        if (profile.width() != first.width() || profile.height() != first.height())
            return std::nullopt;
        for (const Segment& segment : profile.m_data->segments)
            starts.push_back(segment.fromLevel);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

    const auto raise = [](std::vector<std::uint16_t>& levels, std::span<const std::uint16_t> by) {
        std::transform(levels.begin(), levels.end(), by.begin(), levels.begin(),
                       [](std::uint16_t a, std::uint16_t b) { return std::max(a, b); });
    };
    std::vector<Segment> segments;
    for (const std::size_t start : starts) {
        Segment segment = segmentAt(first.m_data->segments, start);
        segment.fromLevel = start;
        for (const Profile& profile : profiles.subspan(1)) {
            const Segment& other = segmentAt(profile.m_data->segments, start);
            raise(segment.rows, other.rows);
            raise(segment.columns, other.columns);
        }
        segments.push_back(std::move(segment));
    }
    return Profile(
        std::make_shared<const Data>(Data{first.width(), first.height(), std::move(segments)}));
}

std::int64_t Profile::width() const
{
    return m_data->width;
}

std::int64_t Profile::height() const
{
    return m_data->height;
}

std::span<const std::uint16_t> Profile::rowLevels() const
{
    return m_data->segments.front().rows;
}

std::span<const std::uint16_t> Profile::columnLevels() const
{
    return m_data->segments.front().columns;
}

QRgb Profile::borderColour(double threshold) const
{
    return segmentAt(m_data->segments, ToleranceLevels::levelFor(threshold)).colour;
}

bool Profile::operator==(const Profile& other) const
{
    return m_data->width == other.m_data->width && m_data->height == other.m_data->height &&
           m_data->segments == other.m_data->segments;
}

std::optional<QRectF> contentRect(const Profile& profile, double threshold)
{
    // Also taken for NaN, as in the pixel scan.
    if (!(threshold > 0))
        return QRectF(0, 0, double(profile.width()), double(profile.height()));
    const std::size_t level = ToleranceLevels::levelFor(threshold);
    const Segment& segment = segmentAt(profile.m_data->segments, level);
    const auto holds = [level](std::uint16_t highest) { return highest > level; };
    const std::span<const std::uint16_t> rows = segment.rows;
    const auto top = std::find_if(rows.begin(), rows.end(), holds);
    if (top == rows.end())
        return std::nullopt;
    const auto bottom = std::find_if(rows.rbegin(), rows.rend(), holds);
    const std::span<const std::uint16_t> columns = segment.columns;
    const auto left = std::find_if(columns.begin(), columns.end(), holds);
    const auto right = std::find_if(columns.rbegin(), columns.rend(), holds);
    const auto minY = top - rows.begin();
    const auto maxY = rows.rend() - bottom - 1;
    const auto minX = left - columns.begin();
    const auto maxX = columns.rend() - right - 1;
    return QRectF(double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1));
}

} // namespace CropEngine
