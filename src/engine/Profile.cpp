#include "CropEngine.h"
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

// Folds premultiplied RGBA rows into the per-row and per-column levels.
class Scanner
{
public:
    Scanner(std::int64_t width, std::int64_t height)
        : m_table(ToleranceLevels::table()), m_rows(std::size_t(height)),
          m_columns(std::size_t(width))
    {}

    void addRows(const std::uint8_t* first, std::int64_t stride, std::int64_t top,
                 std::int64_t count)
    {
        const std::size_t width = m_columns.size();
        std::uint16_t* columns = m_columns.data();
        for (std::int64_t r = 0; r < count; ++r) {
            const std::uint8_t* line = first + r * stride;
            std::uint16_t row = 0;
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint16_t level = ToleranceLevels::pixelLevel(m_table, line + x * 4);
                row = std::max(row, level);
                columns[x] = std::max(columns[x], level);
            }
            m_rows[std::size_t(top + r)] = row;
        }
    }

    std::vector<std::uint16_t> takeRows() { return std::move(m_rows); }
    std::vector<std::uint16_t> takeColumns() { return std::move(m_columns); }

private:
    const ToleranceLevels::Table& m_table;
    std::vector<std::uint16_t> m_rows;
    std::vector<std::uint16_t> m_columns;
};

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
    Scanner scanner(image.width(), image.height());
    const bool read =
        PremultipliedSrgb::forEachStrip(image, kStripRows, [&](const QImage& strip, int top) {
            scanner.addRows(strip.constBits(), strip.bytesPerLine(), top, strip.height());
        });
    if (!read)
        return std::nullopt;
    return Profile(image.width(), image.height(), scanner.takeRows(), scanner.takeColumns());
}

Profile Profile::fromBuffer(const Buffer& buffer)
{
    Scanner scanner(buffer.width(), buffer.height());
    scanner.addRows(buffer.pixels().data(), buffer.width() * 4, 0, buffer.height());
    return Profile(buffer.width(), buffer.height(), scanner.takeRows(), scanner.takeColumns());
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
