// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QString>

class CropModel;

// What the header shows for the model's state, worded; the header view
// only lays it out and paints it.
struct HeaderContent
{
    struct Dimensions
    {
        QString untrimmed; // "1200×800"
        // "1000×640", the size a save writes (the artwork's, or the
        // padded canvas's), or why the cut asked for can't be made.
        QString trimmed;
        bool willTrim = false;
        // trimmed says why the cut asked for can't be made.
        bool refused = false;
        // ", 4 frames" after the sizes of an animation; empty for a still.
        QString frames;
        // ", shared by 12 images" after those while Same Crop for All gives
        // two or more images this rectangle; else empty.
        QString shared;
        // What follows the sizes.
        QString notes() const { return frames + shared; }
        friend bool operator==(const Dimensions&, const Dimensions&) = default;
    };

    // The active file's name; empty without an active item.
    QString name;
    // "2 of 5", with two or more images queued.
    std::optional<QString> badge;
    // Without artwork at this tolerance, none.
    std::optional<Dimensions> dimensions;

    bool isEmpty() const { return name.isEmpty(); }
    friend bool operator==(const HeaderContent&, const HeaderContent&) = default;

    static HeaderContent of(const CropModel& model);
    // "1200×800".
    static QString size(std::int64_t width, std::int64_t height);
};
