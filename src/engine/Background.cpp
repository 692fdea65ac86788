// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"

namespace CropEngine {

// Makes a background that is either worked out per image or one fixed opaque colour, the latter
// also from #rrggbb text with digits in either case.
Background Background::automatic()
{
    return {Kind::Auto, 0xFFFFFFFF};
}

Background Background::colour(QRgb rgb)
{
    // fromHex relies on this: its six digits leave the alpha byte 0.
    return {Kind::Colour, rgb | 0xFF000000u};
}

std::optional<Background> Background::fromHex(QStringView text)
{
    if (text.size() != 7 || text.front() != u'#')
        return std::nullopt;
    QRgb rgb = 0;
    for (const QChar c : text.sliced(1)) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // #1a2B3c gathers to 0x1A2B3C, the first digit ending highest.
        rgb = rgb << 4 | QRgb(digit);
    }
    return colour(rgb);
}

} // namespace CropEngine
