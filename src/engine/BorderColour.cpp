// SPDX-License-Identifier: GPL-3.0-or-later
#include "BorderColour.h"

#include "PremultipliedSrgb.h"
#include "ToleranceLevels.h"

#include <algorithm>

namespace CropEngine::BorderColour {

// Decides which colour counts as empty in an image at a given tolerance. borderFor turns a
// background into a colour and the level it holds from: a fixed colour holds at once, while the
// corners' mean must wait for a level that covers their spread. borderOfRows feeds it from two
// rows alone, and colourAt settles on that colour or white.
Rgb bytesOf(QRgb colour)
{
    return {std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)), std::uint8_t(qBlue(colour))};
}

QRgb rgbOf(Rgb bytes)
{
    return qRgb(bytes[0], bytes[1], bytes[2]);
}

std::array<const std::uint8_t*, 4> cornersOf(const std::uint8_t* top, const std::uint8_t* bottom,
                                             std::int64_t width)
{
    // In an image one pixel wide, both corners of a row are the same pixel.
    return {top, top + (width - 1) * 4, bottom, bottom + (width - 1) * 4};
}

Border borderFor(Background background, const std::array<const std::uint8_t*, 4>& corners)
{
    if (background.kind() != Background::Kind::Auto)
        return {bytesOf(background.colour()), 0};
    // A border that is not opaque is transparency's to judge, and the
    // colour bytes of a translucent corner say little about the ones beside
    // it: the rule stays white.
    if (std::any_of(corners.begin(), corners.end(),
                    [](const std::uint8_t* pixel) { return pixel[3] != 255; }))
        return {};
    Rgb mean{};
    int spread = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        int sum = 0, low = 255, high = 0;
        for (const std::uint8_t* pixel : corners) {
            sum += pixel[channel];
            low = std::min<int>(low, pixel[channel]);
            high = std::max<int>(high, pixel[channel]);
        }
        // Adding 2 rounds to the nearest: 10, 10, 11 and 11 sum to 42 and give 11, where 42 / 4
        // gives 10.
        mean[channel] = std::uint8_t((sum + 2) / 4);
        // The channel in which the corners differ most sets the level for all three.
        spread = std::max(spread, high - low);
    }
    const ToleranceLevels::Table& table = ToleranceLevels::table();
    const std::size_t from = ToleranceLevels::agreementLevel(table, spread);
    // A level past the table's end means the corners agree at no tolerance, so white stays.
    if (from >= table.starts.size() || mean == kWhite)
        return {};
    return {mean, from};
}

std::optional<Border> borderOfRows(Background background, std::int64_t width, const QImage& topRow,
                                   const QImage& bottomRow)
{
    if (background.kind() != Background::Kind::Auto)
        return borderFor(background, {});
    // cornersOf steps width - 1 pixels into each row, so a narrower row would be read past its
    // end.
    if (topRow.isNull() || bottomRow.isNull() || topRow.width() != width ||
        bottomRow.width() != width)
        return std::nullopt;
    const QImage top = PremultipliedSrgb::converted(PremultipliedSrgb::rowsOf(topRow, 0, 1));
    const QImage bottom = PremultipliedSrgb::converted(PremultipliedSrgb::rowsOf(bottomRow, 0, 1));
    if (top.isNull() || bottom.isNull())
        return std::nullopt;
    return borderFor(background, cornersOf(top.constBits(), bottom.constBits(), width));
}

Rgb colourAt(const Border& border, double tolerance)
{
    return ToleranceLevels::levelFor(tolerance) >= border.fromLevel ? border.colour : kWhite;
}

} // namespace CropEngine::BorderColour
