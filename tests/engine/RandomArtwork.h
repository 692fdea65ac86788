// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QMetaType>
#include <QRandomGenerator>
#include <QRectF>
#include <QString>
#include <vector>

// The randomised images the artwork scans are checked on: background pixels
// just inside the cut-offs of one tolerance, artwork just outside them,
// placed where scans tend to go wrong.

using Rgba = std::array<std::uint8_t, 4>;
using Pixels = std::vector<std::uint8_t>;

// Where the random table puts its artwork.
enum class Placement {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    TopEdge,
    BottomEdge,
    LeftEdge,
    RightEdge,
    Inside,
    Several,
    Nothing,
    SparseBytes, // background noise with a few pixels of random bytes
    RandomBytes, // every byte random
};

// A width × height image of packed RGBA bytes (not premultiplied) around the
// cut-offs c.
Pixels randomImage(Placement placement, QRandomGenerator& random, int width, int height,
                   CropEngine::Cutoffs c);
// The same around the cut-offs' distance from a border colour (its alpha
// unused).
Pixels randomImage(Placement placement, QRandomGenerator& random, int width, int height,
                   CropEngine::Cutoffs c, Rgba border);

// Adds the columns width, height, placement and seed, and one row for every
// size and placement of the table.
void addRandomImageTable();

// The current row of that table, as a source of its images.
struct RandomImageRow
{
    int width = 0;
    int height = 0;
    Placement placement{};
    QRandomGenerator random;

    Pixels next(CropEngine::Cutoffs c) { return randomImage(placement, random, width, height, c); }
    Pixels next(CropEngine::Cutoffs c, Rgba border)
    {
        return randomImage(placement, random, width, height, c, border);
    }
};
RandomImageRow fetchRandomImageRow();

// A rectangle as text, or "none", so a failed comparison shows both.
QString describe(const std::optional<QRectF>& rect);

Q_DECLARE_METATYPE(Placement)
