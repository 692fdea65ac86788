// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

// What became of one path on the command line. Small on purpose: results
// waiting for their turn in the output hold no pixels.
struct TrimOutcome
{
    enum class Kind {
        Skipped,        // did not become an image; reason says why
        NoArtwork,      // nothing at the tolerance; left alone
        Unchanged,      // nothing to trim; not rewritten
        Trimmed,        // written to target, or would be in a dry run
        WriteFailed,    // target not written; reason says why
        AlreadyWritten, // target was written from an earlier path of this run
        Left,           // over the removal limit; left as it is, reason says why
    };

    Kind kind = Kind::Skipped;
    QSize size; // before trimming, once decoded
    QRect kept;
    QString target; // the file written or tried; empty when none
    QString reason;
    int frames = 1; // an animation's, once decoded
    // What the options that shaped kept were, once decoded; each unset when
    // its option was not given.
    std::optional<int> margin;
    QString background; // "white", or the colour used as #rrggbb
    std::optional<int> ignoreSpecks;
    std::optional<bool> lossless; // whether the coded blocks were cropped
    std::optional<int> maxRemove; // the removal limit, in percent
    // With --same-rect: how many images of this size share a rectangle, and
    // which (null when none of them has artwork).
    std::optional<int> sharedBy;
    QRect shared;
    // --pad as given ("10" or "5%") and --pad-to ("1:1"); empty when not.
    QString pad;
    QString padTo;
    // Where the canvas adds to kept: its size, and kept's place on it.
    std::optional<QRect> canvas;
};

// How outcomes are worded for people and for scripts. Pure.
namespace TrimReport {

// Control characters written as escapes, so a path stays on its line and
// reads back unambiguously: \n, \t, \\, other controls as \xHH (\u00HH for
// the C1 range), and the bytes of a name that is not UTF-8 as \xHH.
QString escaped(const QString& path);

// The line for standard output:
//   PATH: WxH -> wxh+x+y   trimmed (size before, kept rectangle), and
//                          " (4 frames)" after it for an animation
//   PATH: no artwork
//   PATH: unchanged
// each followed by what the options given made of it, as in
// " (4 frames, margin 8, background #000000, ignore-specks 3, lossless, max remove 60 %,
// shared by 12 images)" or " (pad 5%, pad-to 1:1, canvas 660x660+30+130)": the
// canvas written and where the kept rectangle sits on it.
// Empty for a skip, a failed write or an image left by the removal limit,
// which errorLine words.
QString textLine(const QString& path, const TrimOutcome& outcome);

// For --verbose, what ends a trimmed image's text line: "; wrote TARGET",
// or in a dry run "; would write TARGET"; empty for the others.
QString targetNote(const TrimOutcome& outcome, bool dryRun);

// A line for standard error, named by the program as GNU tools name theirs:
// "trimlet: text".
QString fromProgram(const QString& text);

// The line for standard error, "trimlet: PATH: reason" for a skip or an
// image left by the removal limit, and "trimlet: TARGET: reason" for a
// failed write; empty for the others.
QString errorLine(const QString& path, const TrimOutcome& outcome);

// One compact JSON object, without the newline: path, outcome ("trimmed",
// "unchanged", "no-artwork", "left", "skipped" or "failed"), size and kept
// rectangle once known, frames for an animation, output when a file was
// written or tried (or would be, in a dry run), reason for a skip, an image
// left or a failure, and margin, background, ignore_specks, lossless,
// max_remove, same_rect (the images sharing it, and the rectangle when
// there is one), pad (pixels) or pad_percent and pad_to ("W:H") when their
// options were given, with canvas (width, height, and the kept rectangle's x
// and y on it) when the canvas adds to it. A path or output that is not
// UTF-8 is given escaped (as escaped() writes it), with its bytes in base64
// as path_base64 or output_base64.
QByteArray jsonLine(const QString& path, const TrimOutcome& outcome);

} // namespace TrimReport
