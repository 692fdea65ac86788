// SPDX-License-Identifier: GPL-3.0-or-later
#include "BorderColour.h"
#include "engine/CropEngine.h"
#include "LevelScan.h"
#include "PremultipliedSrgb.h"
#include "ProfileData.h"

#include <limits>
#include <optional>
#include <vector>

namespace CropEngine {

namespace {

// Small enough that a converted strip of a wide photo stays in the cache
// while it is read.
constexpr int kConvertedRows = 16;

// Whether rows read in place hold their colour bytes as blue, green, red;
// converted rows never do.
bool readReversed(const QImage& rows)
{
    return PremultipliedSrgb::layoutOf(rows) != PremultipliedSrgb::Layout::Other &&
           PremultipliedSrgb::colourBytesReversed(rows);
}

} // namespace

struct ProfileBuilder::State
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t added = 0; // rows so far
    bool failed = false;
    bool reversed = false; // set by the first rows, which make the scans
    std::vector<ProfileSegment> segments;
    std::vector<LevelScan> scans;
};

ProfileBuilder::ProfileBuilder(QSize size, Background background, const QImage& topRow,
                               const QImage& bottomRow)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.width = size.width();
    s.height = size.height();
    constexpr std::int64_t kMaxBytes = std::numeric_limits<qsizetype>::max() / 4;
    const auto border = size.width() >= 1 && size.height() >= 1 && s.width <= kMaxBytes / s.height
                            ? BorderColour::borderOfRows(background, s.width, topRow, bottomRow)
                            : std::nullopt;
    if (!border) {
        s.failed = true;
        return;
    }
    s.segments = segmentsFor(*border);
}

ProfileBuilder::~ProfileBuilder() = default;
ProfileBuilder::ProfileBuilder(ProfileBuilder&&) noexcept = default;
ProfileBuilder& ProfileBuilder::operator=(ProfileBuilder&&) noexcept = default;

bool ProfileBuilder::add(const QImage& rows)
{
    State& s = *m_state;
    if (s.failed || rows.isNull() || rows.width() != s.width ||
        rows.height() > s.height - s.added) {
        s.failed = true;
        return false;
    }
    // The scans match the border colour in the bytes' own order, which the
    // first rows fix.
    if (s.scans.empty()) {
        s.reversed = readReversed(rows);
        s.scans = scansFor(s.segments, s.width, s.height, s.reversed);
    } else if (readReversed(rows) != s.reversed) {
        s.failed = true;
        return false;
    }
    const PremultipliedSrgb::Layout layout = PremultipliedSrgb::layoutOf(rows);
    if (layout != PremultipliedSrgb::Layout::Other) {
        for (LevelScan& scan : s.scans)
            scan.addRows(rows.constBits(), rows.bytesPerLine(), s.added, rows.height(),
                         layout == PremultipliedSrgb::Layout::Opaque);
    } else if (!PremultipliedSrgb::forEachStrip(
                   rows, kConvertedRows, [&](const QImage& strip, int top) {
                       for (LevelScan& scan : s.scans)
                           scan.addRows(strip.constBits(), strip.bytesPerLine(), s.added + top,
                                        strip.height(), false);
                   })) {
        s.failed = true;
        return false;
    }
    s.added += rows.height();
    return true;
}

std::optional<Profile> ProfileBuilder::finish() &&
{
    State& s = *m_state;
    if (s.failed || s.added != s.height)
        return std::nullopt;
    finishInto(s.scans, s.segments);
    return Profile(std::make_shared<const Profile::Data>(
        Profile::Data{s.width, s.height, std::move(s.segments)}));
}

} // namespace CropEngine
