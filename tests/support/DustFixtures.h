// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QMetaType>
#include <QRect>

// Images with a known artwork box and specks around it, for the trims that
// ignore specks: the same images and answers for every module's test.
namespace DustFixtures {

enum class Extra {
    None,      // only specks of 1 to N pixels, all apart from the art
    WideDot,   // and a dot N + 1 pixels wide, N high: artwork
    NearSpeck, // and an N × N speck N - 1 pixels from the art: artwork
    FarSpeck,  // and an N × N speck exactly N pixels from the art: a speck
};

// Opaque, black on white, 240 × 200.
QImage image(int speck, Extra extra);
// The artwork's box with specks of up to speck pixels ignored.
QRect expected(int speck, Extra extra);
// The box when nothing is ignored: every speck counts.
QRect plain(int speck, Extra extra);

// Adds the columns speck, extra and kept: every speck size 1 to 8 with
// every extra.
void addTable();

} // namespace DustFixtures

Q_DECLARE_METATYPE(DustFixtures::Extra)
