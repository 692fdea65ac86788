// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The window's named looks, taken from the palette so that light and dark
// themes both work: the accent is Highlight, the faint foreground levels are
// the text colour at falling opacity, and the bars are a panel slightly off
// the window colour.
namespace Style {

QColor accent(const QPalette& palette);
QColor windowBackground(const QPalette& palette);
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor quaternary(const QPalette& palette);
// The background of the header, the controls and the drawer.
QColor bar(const QPalette& palette);
QColor separator(const QPalette& palette);
// Status colours, a little deeper on light windows so they read as text.
QColor orange(const QPalette& palette);
QColor green(const QPalette& palette);
bool isDark(const QPalette& palette);
// The palette with its disabled colours worked out from the enabled ones,
// whatever the theme gave for them (some themes give the enabled ones):
// text well towards its background, and a quiet fill for the accent.
QPalette withDimmedDisabled(QPalette palette);
// From one colour to the other by t (0 to 1), alpha included.
QColor mix(const QColor& from, const QColor& to, qreal t);

// Text styles relative to the application font.
QFont headline();
QFont title3();
QFont callout();
QFont caption();
QFont caption2();
// The same font with digits of equal width.
QFont withTabularDigits(QFont font);

} // namespace Style
