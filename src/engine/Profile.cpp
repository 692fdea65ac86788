// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "LevelScan.h"
#include "PremultipliedSrgb.h"
#include "ToleranceLevels.h"

#include <algorithm>
#include <vector>

namespace CropEngine {

struct Profile::Data
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint16_t> rows;
    std::vector<std::uint16_t> columns;
};

namespace {

// Small enough that a converted strip of a wide photo stays in the cache
// while it is read.
constexpr int kStripRows = 16;

} // namespace

Profile::Profile()
{
    static const auto empty = std::make_shared<const Data>();
    m_data = empty;
}

Profile::Profile(std::int64_t width, std::int64_t height, std::vector<std::uint16_t> rows,
                 std::vector<std::uint16_t> columns)
    : m_data(std::make_shared<const Data>(Data{width, height, std::move(rows), std::move(columns)}))
{}

std::optional<Profile> Profile::fromImage(const QImage& image)
{
    if (!PremultipliedSrgb::fits(image))
        return std::nullopt;
    LevelScan scan(image.width(), image.height());
    const PremultipliedSrgb::Layout layout = PremultipliedSrgb::layoutOf(image);
    if (layout != PremultipliedSrgb::Layout::Other) {
        scan.addRows(image.constBits(), image.bytesPerLine(), 0, image.height(),
                     layout == PremultipliedSrgb::Layout::Opaque);
    } else {
        const bool read =
            PremultipliedSrgb::forEachStrip(image, kStripRows, [&](const QImage& strip, int top) {
                scan.addRows(strip.constBits(), strip.bytesPerLine(), top, strip.height(), false);
            });
        if (!read)
            return std::nullopt;
    }
    LevelScan::Levels levels = std::move(scan).finish();
    return Profile(image.width(), image.height(), std::move(levels.rows),
                   std::move(levels.columns));
}

Profile Profile::fromBuffer(const Buffer& buffer)
{
    LevelScan scan(buffer.width(), buffer.height());
    scan.addRows(buffer.pixels().data(), buffer.width() * 4, 0, buffer.height(), false);
    LevelScan::Levels levels = std::move(scan).finish();
    return Profile(buffer.width(), buffer.height(), std::move(levels.rows),
                   std::move(levels.columns));
}

std::optional<Profile> Profile::united(std::span<const Profile> profiles)
{
    if (profiles.empty())
        return std::nullopt;
    const Profile& first = profiles.front();
    std::vector<std::uint16_t> rows = first.m_data->rows;
    std::vector<std::uint16_t> columns = first.m_data->columns;
    const auto raise = [](std::vector<std::uint16_t>& levels, std::span<const std::uint16_t> by) {
        std::transform(levels.begin(), levels.end(), by.begin(), levels.begin(),
                       [](std::uint16_t a, std::uint16_t b) { return std::max(a, b); });
    };
    for (const Profile& profile : profiles.subspan(1)) {
        if (profile.width() != first.width() || profile.height() != first.height())
            return std::nullopt;
        raise(rows, profile.rowLevels());
        raise(columns, profile.columnLevels());
    }
    return Profile(first.width(), first.height(), std::move(rows), std::move(columns));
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
    return m_data->rows;
}

std::span<const std::uint16_t> Profile::columnLevels() const
{
    return m_data->columns;
}

bool Profile::operator==(const Profile& other) const
{
    return m_data->width == other.m_data->width && m_data->height == other.m_data->height &&
           m_data->rows == other.m_data->rows && m_data->columns == other.m_data->columns;
}

std::optional<QRectF> contentRect(const Profile& profile, double threshold)
{
    // Also taken for NaN, as in the pixel scan.
    if (!(threshold > 0))
        return QRectF(0, 0, double(profile.width()), double(profile.height()));
    const std::uint16_t level = std::uint16_t(ToleranceLevels::levelFor(threshold));
    const auto holds = [level](std::uint16_t highest) { return highest > level; };
    const auto rows = profile.rowLevels();
    const auto top = std::find_if(rows.begin(), rows.end(), holds);
    if (top == rows.end())
        return std::nullopt;
    const auto bottom = std::find_if(rows.rbegin(), rows.rend(), holds);
    const auto columns = profile.columnLevels();
    const auto left = std::find_if(columns.begin(), columns.end(), holds);
    const auto right = std::find_if(columns.rbegin(), columns.rend(), holds);
    const auto minY = top - rows.begin();
    const auto maxY = rows.rend() - bottom - 1;
    const auto minX = left - columns.begin();
    const auto maxX = columns.rend() - right - 1;
    return QRectF(double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1));
}

} // namespace CropEngine
