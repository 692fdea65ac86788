// SPDX-License-Identifier: GPL-3.0-or-later
#include "BorderColour.h"
#include "engine/CropEngine.h"
#include "LevelScan.h"
#include "PremultipliedSrgb.h"
#include "ProfileData.h"
#include "ToleranceLevels.h"

#include <algorithm>
#include <vector>

namespace CropEngine {

namespace {

using Segment = ProfileSegment;

// By rising fromLevel, the first from 0.
const Segment& segmentAt(const std::vector<Segment>& segments, std::size_t level)
{
    // The search finds the first segment that starts above level, and the one before it covers
    // level. With segments from 0 and 40, level 39 gives the first and level 40 the second. A list
    // that is empty or starts above 0 would make this step back past its beginning.
    const auto after = std::upper_bound(
        segments.begin(), segments.end(), level,
        [](std::size_t l, const Segment& segment) { return l < segment.fromLevel; });
    return *(after - 1);
}

// Scans compare bytes in memory order, so only the scan gets the swapped colour; the segment keeps
// the real one for borderColour().
BorderColour::Rgb reversed(BorderColour::Rgb colour)
{
    return {colour[2], colour[1], colour[0]};
}

} // namespace

std::vector<ProfileSegment> segmentsFor(const BorderColour::Border& border)
{
    std::vector<Segment> segments;
    // White fills the levels below the border's start, so that the list begins at 0 as segmentAt()
    // needs.
    if (border.fromLevel > 0)
        segments.push_back({0, 0xFFFFFFFF, {}, {}});
    segments.push_back({border.fromLevel, BorderColour::rgbOf(border.colour), {}, {}});
    return segments;
}

std::vector<LevelScan> scansFor(const std::vector<ProfileSegment>& segments, std::int64_t width,
                                std::int64_t height, bool reversedBytes)
{
    // Scan k belongs to segment k; finishInto() pairs them by position alone.
    std::vector<LevelScan> scans;
    for (const Segment& segment : segments) {
        const BorderColour::Rgb colour = BorderColour::bytesOf(segment.colour);
        scans.emplace_back(width, height, reversedBytes ? reversed(colour) : colour);
    }
    return scans;
}

void finishInto(std::vector<LevelScan>& scans, std::vector<ProfileSegment>& segments)
{
    for (std::size_t k = 0; k < segments.size(); ++k) {
        // finish() consumes the scan, so this runs once, after the last row was added.
        LevelScan::Levels levels = std::move(scans[k]).finish();
        segments[k].rows = PackedLevels(levels.rows);
        segments[k].columns = PackedLevels(levels.columns);
    }
}

Profile::Profile()
{
    // The accessors read m_data without a null check, so an empty profile points at data too: 0 by
    // 0 with one segment, which keeps front() and segmentAt() valid.
    static const auto empty = std::make_shared<const Data>();
    m_data = empty;
}

Profile::Profile(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

std::optional<Profile> Profile::fromImage(const QImage& image, Background background)
{
    // This comes first because the last row is taken at height - 1, which a null image does not
    // have.
    if (!PremultipliedSrgb::fits(image))
        return std::nullopt;
    // The builder needs the top and bottom rows before any scanning, since the border colour they
    // give decides which scans are made.
    ProfileBuilder builder(image.size(), background, PremultipliedSrgb::rowsOf(image, 0, 1),
                           PremultipliedSrgb::rowsOf(image, image.height() - 1, 1));
    // The result can be ignored: a failure stays in the builder's state and makes finish() return
    // nothing.
    builder.add(image);
    return std::move(builder).finish();
}

Profile Profile::fromBuffer(const Buffer& buffer, Background background)
{
    const std::uint8_t* pixels = buffer.pixels().data();
    // Buffer rows follow each other without padding, so the stride is the width times 4 and the
    // last row starts (height - 1) strides in.
    const std::int64_t row = buffer.width() * 4;
    std::vector<Segment> segments = segmentsFor(BorderColour::borderFor(
        background,
        BorderColour::cornersOf(pixels, pixels + (buffer.height() - 1) * row, buffer.width())));
    std::vector<LevelScan> scans = scansFor(segments, buffer.width(), buffer.height(), false);
    for (LevelScan& scan : scans)
        scan.addRows(pixels, row, 0, buffer.height(), false);
    finishInto(scans, segments);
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
    // Frames with segments from {0} and {0, 40} give the starts 0 and 40; at 40 the first frame
    // still contributes its segment from 0.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

    // Both lists must be equally long, which the size check above ensures. Levels are unpacked to
    // be compared because a rank has meaning only within its own PackedLevels.
    const auto raise = [](std::vector<std::uint16_t>& levels, const PackedLevels& by) {
        const std::vector<std::uint16_t> other = by.unpacked();
        std::transform(levels.begin(), levels.end(), other.begin(), levels.begin(),
                       [](std::uint16_t a, std::uint16_t b) { return std::max(a, b); });
    };
    std::vector<Segment> segments;
    for (const std::size_t start : starts) {
        const Segment& firstSegment = segmentAt(first.m_data->segments, start);
        std::vector<std::uint16_t> rows = firstSegment.rows.unpacked();
        std::vector<std::uint16_t> columns = firstSegment.columns.unpacked();
        for (const Profile& profile : profiles.subspan(1)) {
            const Segment& other = segmentAt(profile.m_data->segments, start);
            raise(rows, other.rows);
            raise(columns, other.columns);
        }
        // The colour is the first frame's, even where other frames have a different one at this
        // level.
        segments.push_back({start, firstSegment.colour, PackedLevels(rows), PackedLevels(columns)});
    }
    return Profile(
        std::make_shared<const Data>(Data{first.width(), first.height(), std::move(segments)}));
}

Profile Profile::transformed(QImageIOHandler::Transformations turn) const
{
    if (turn == QImageIOHandler::TransformationNone)
        return *this;
    // A row's or a column's level is the highest of its pixels', whatever
    // their order; the corners the border colour comes from are the same
    // four pixels after any turn, and it reads them alike.
    Data data = *m_data;
    // Mirror and flip must come before the quarter turn, which swaps the axes they act on. A turn
    // by 270 degrees sets all three bits: the rows are reversed twice and so keep their order, and
    // the reversed columns become the rows.
    for (Segment& segment : data.segments) {
        if (turn & QImageIOHandler::TransformationMirror)
            segment.columns.reverse();
        if (turn & QImageIOHandler::TransformationFlip)
            segment.rows.reverse();
        if (turn & QImageIOHandler::TransformationRotate90) {
            // A quarter turn clockwise: the columns become the rows, top
            // first, and the rows the columns, the bottom one leftmost.
            segment.rows.reverse();
            // Row levels {5, 0, 0} have become {0, 0, 5} here, so the top row ends up as the
            // rightmost column.
            std::swap(segment.rows, segment.columns);
        }
    }
    // Done once, outside the loop: two segments would otherwise swap the size back.
    if (turn & QImageIOHandler::TransformationRotate90)
        std::swap(data.width, data.height);
    return Profile(std::make_shared<const Data>(std::move(data)));
}

std::int64_t Profile::width() const
{
    return m_data->width;
}

std::int64_t Profile::height() const
{
    return m_data->height;
}

std::vector<std::uint16_t> Profile::rowLevels() const
{
    // The first segment starts at level 0, so when the border colour starts higher these are the
    // levels measured against white.
    return m_data->segments.front().rows.unpacked();
}

std::vector<std::uint16_t> Profile::columnLevels() const
{
    return m_data->segments.front().columns.unpacked();
}

QRgb Profile::borderColour(double tolerance) const
{
    return segmentAt(m_data->segments, ToleranceLevels::levelFor(tolerance)).colour;
}

bool Profile::operator==(const Profile& other) const
{
    // Contents are compared, not pointers, so profiles built separately from equal pixels are
    // equal.
    return m_data->width == other.m_data->width && m_data->height == other.m_data->height &&
           m_data->segments == other.m_data->segments;
}

std::optional<QRectF> contentRect(const Profile& profile, double tolerance)
{
    // Also taken for NaN, as in the pixel scan.
    if (!(tolerance > 0))
        return QRectF(0, 0, double(profile.width()), double(profile.height()));
    // Level 0 also belongs to the smallest positive tolerances, so a tolerance of 0 has to be
    // handled before this.
    const std::size_t level = ToleranceLevels::levelFor(tolerance);
    const Segment& segment = segmentAt(profile.m_data->segments, level);
    // Above is strict: row levels {0, 7, 9, 0} at level 7 leave only row 2. No row at all means
    // that everything counts as border.
    const auto rows = segment.rows.above(level);
    if (!rows)
        return std::nullopt;
    // A row above the level holds a pixel whose column is above it too.
    const auto columns = segment.columns.above(level);
    const auto [minY, maxY] = *rows;
    const auto [minX, maxX] = columns.value_or(std::pair<std::size_t, std::size_t>{0, 0});
    // Both ends are inclusive, hence the 1: rows 2 to 5 give a height of 4.
    return QRectF(double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1));
}

} // namespace CropEngine
