// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Style.h"

#include <QApplication>

namespace Style {

namespace {

// Replaces the alpha the colour had; it doesn't multiply it.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont scaled(qreal factor, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead: at
    // 0.85, 10 pt becomes 8.5 pt, but 15 px becomes a whole 13 px.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    font.setWeight(weight);
    return font;
}

} // namespace

// Linear in each channel, alpha included: t = 0 gives from, 1 gives to. t is expected to lie
// between them.
QColor mix(const QColor& from, const QColor& to, qreal t)
{
    const auto mixed = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mixed(from.redF(), to.redF()), mixed(from.greenF(), to.greenF()),
                            mixed(from.blueF(), to.blueF()), mixed(from.alphaF(), to.alphaF()));
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QPalette withDimmedDisabled(QPalette palette)
{
    constexpr qreal kDisabledText = 0.4;
    // Reads only the Active colours while the Disabled ones are written, so the order of the calls
    // below doesn't matter and a second pass changes nothing. Black text on white at 0.4 becomes
    // the opaque grey 153.
    const auto towards = [&palette](QPalette::ColorRole back, QPalette::ColorRole front, qreal t) {
        return mix(palette.color(QPalette::Active, back), palette.color(QPalette::Active, front),
                   t);
    };
    const QColor buttonText = towards(QPalette::Button, QPalette::ButtonText, kDisabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, buttonText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     towards(QPalette::Window, QPalette::WindowText, kDisabledText));
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     towards(QPalette::Base, QPalette::Text, kDisabledText));
    palette.setColor(QPalette::Disabled, QPalette::Highlight,
                     towards(QPalette::Button, QPalette::ButtonText, 0.1));
    // The same colour as disabled button text, since the disabled highlight above is itself a tint
    // of the button.
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, buttonText);
    return palette;
}

QColor accent(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

QColor windowBackground(const QPalette& palette)
{
    return palette.color(QPalette::Window);
}

QColor primary(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

// Translucent rather than mixed, so it lets through whatever background it is drawn on; tertiary,
// quaternary and separator work the same way.
QColor secondary(const QPalette& palette)
{
    return withAlpha(primary(palette), 0.62);
}

QColor tertiary(const QPalette& palette)
{
    return withAlpha(primary(palette), 0.40);
}

QColor quaternary(const QPalette& palette)
{
    return withAlpha(primary(palette), 0.16);
}

QColor bar(const QPalette& palette)
{
    const QColor window = windowBackground(palette);
    // Steps away from the window colour in the direction that has room: a white window gives about
    // 246, a black one about 13.
    return isDark(palette) ? mix(window, Qt::white, 0.05) : mix(window, Qt::black, 0.035);
}

QColor separator(const QPalette& palette)
{
    return withAlpha(primary(palette), 0.14);
}

QColor orange(const QPalette& palette)
{
    // The brighter shade is for dark windows, the deeper one for light; green() chooses likewise.
    return isDark(palette) ? QColor(255, 159, 10) : QColor(201, 102, 0);
}

QColor green(const QPalette& palette)
{
    return isDark(palette) ? QColor(48, 209, 88) : QColor(31, 140, 58);
}

QFont headline()
{
    // Each of these fonts is derived from the application font at the time of the call, so one
    // already set on a widget doesn't follow a later change.
    return scaled(1.0, QFont::DemiBold);
}

QFont title3()
{
    return scaled(1.45, QFont::DemiBold);
}

QFont callout()
{
    return scaled(0.95, QFont::Normal);
}

QFont caption()
{
    return scaled(0.85, QFont::Normal);
}

QFont caption2()
{
    return scaled(0.78, QFont::Normal);
}

QFont withTabularDigits(QFont font)
{
    // Qt 6.4 cannot ask for the tabular-figures feature; the sans fonts of
    // Linux desktops already draw their digits at one width, so the counts
    // and sizes do not jitter as they change.
    return font;
}

} // namespace Style
