// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/JpegCrop.h"

#include <map>
#include <optional>
#include <QRect>
#include <QSize>
#include <QString>
#include <utility>

// What a trim does to one image, decided in one place: the window's
// preview and header, its saves and the command line all ask plan(), so
// what is shown is what is written. Pure: it reads only what it is given.
namespace TrimPlan {

// Background added on every side of the kept rectangle, reaching past the
// image's edges where it must: pixels, or a percentage of the kept
// rectangle's longer side (rounded half up). 0 adds nothing.
struct Pad
{
    int amount = 0;
    bool percent = false;
    friend bool operator==(const Pad&, const Pad&) = default;
};

// What the user chose: the "Trim tolerance" (0 to 100), the margin kept
// around the artwork, what counts as empty, whether a JPEG is cut in its
// coded blocks rather than encoded again, the size of the specks that
// count as background (0: none; see CropEngine::contentRect(LevelMap, …)),
// the pad, and the shape (width to height, both above 0) the padded canvas
// grows to.
struct Options
{
    double tolerance = 25.0;
    int margin = 0;
    CropEngine::Background background;
    bool keepJpegQuality = false;
    int ignoreSpecks = 0;
    // A rectangle a set of images of one size share (see SharedRects), kept
    // in place of the image's own: grown where the image's own reaches out
    // of it, so that no artwork is cut, and kept also by an image without
    // artwork, so that every image of the set lines up. Whatever follows
    // the margin applies to it.
    std::optional<QRect> shared = std::nullopt;
    Pad pad = {};
    std::optional<QSize> shape = std::nullopt;
    // Whether the canvas may add to the kept rectangle. Coded blocks
    // cannot be padded, so such a plan is never cut in them.
    bool pads() const { return pad.amount > 0 || shape.has_value(); }
    friend bool operator==(const Options&, const Options&) = default;
};

// What is known of the image before it is cut.
struct Subject
{
    // The artwork profile of the upright image (an animation's frames
    // united), made for the options' background by the caller.
    CropEngine::Profile profile;
    FileType type = FileType::png();
    // An animation's frame count; 1 for a still image.
    int frames = 1;
    // Where a cut in coded blocks is asked for (see needsJpegHeader), the
    // file's header, or why it did not read.
    std::optional<Result<ImageFile::JpegCrop::Header>> jpegHeader;
    // The type the cut is written as, when another than the file's own (a
    // save under a name of another format): a cut in coded blocks makes a
    // JPEG, so only a JPEG written as one is cut so.
    std::optional<FileType> output = std::nullopt;
    // Where specks are ignored (see needsLevelMap), the per-pixel levels of
    // the same pixels, made for the same background.
    std::optional<CropEngine::LevelMap> levels = std::nullopt;
};

struct Plan
{
    enum class Outcome {
        Trim,      // kept is smaller than the image
        Whole,     // nothing to trim: kept is the whole image
        NoArtwork, // nothing at all counts as artwork
        Refused,   // the cut asked for cannot be made: reason says why
    };
    Outcome outcome = Outcome::NoArtwork;
    // Trim: what is cut out; Whole: the whole image; else empty.
    QRect kept;
    // Trim or Whole: what is written, the kept pixels placed on it. Its
    // size is kept's and it adds nothing unless the options pad; then the
    // plan is a Trim even of an image kept whole, and fill is the colour the
    // background stands for at the tolerance (white, the given one, or the
    // corners' for Auto). Else empty.
    CropEngine::Canvas canvas;
    // Trim: the cut is made in the JPEG's coded blocks, so no kept pixel
    // changes, and kept's edges lie on its block grid.
    bool lossless = false;
    // Refused: why, worded to follow a colon.
    QString reason;

    bool trims() const { return outcome == Outcome::Trim; }
    // Trim or Whole: kept says what a save of the image holds.
    bool keeps() const { return outcome == Outcome::Trim || outcome == Outcome::Whole; }
    // Trim or Whole, and the canvas adds pixels around kept.
    bool pads() const { return keeps() && canvas.size != kept.size(); }
    friend bool operator==(const Plan&, const Plan&) = default;
};

// Whether a plan for a file of this type under options, written as output
// (none: as its own type), reads its JPEG header: only a JPEG cut in its
// coded blocks does.
bool needsJpegHeader(const FileType& type, const Options& options,
                     const std::optional<FileType>& output = std::nullopt);

// Whether a plan under options reads the pixels' levels, not only the
// profile: where specks are ignored.
bool needsLevelMap(const Options& options);

// The margin grows the artwork's box within the image (or the shared
// rectangle stands in for it); a cut in coded blocks then moves the box's
// left and top edges out to the block grid.
// A box that would keep the whole image is Whole before any grid is asked.
// Then the pad surrounds the box, and the shape grows the canvas (never
// shrinks it) to its aspect, rounded up, the box centred with an odd pixel
// to the right and bottom. A canvas wider or higher than kMaxCanvasSide is
// Refused.
Plan plan(const Subject& subject, const Options& options);

// The image's own kept rectangle: its artwork's box, grown by the margin
// within the image; none when nothing counts as artwork. What a set of
// images unite into the rectangle they share.
// Where specks are ignored, from the subject's levels (none without them).
std::optional<QRect> ownKept(const Subject& subject, const Options& options);

// The rectangles sets of images share, one a size: the union of the own
// kept rectangles of the images of that size, as added.
class SharedRects
{
public:
    // An image of size, whose own kept rectangle is own.
    void add(QSize size, const std::optional<QRect>& own);
    // The rectangle the images of size share; none when none of them has
    // artwork, or none is of that size.
    std::optional<QRect> rectOf(QSize size) const;
    // How many images of size were added.
    int imagesOf(QSize size) const;

private:
    struct Set
    {
        QRect united;
        int images = 0;
    };
    std::map<std::pair<int, int>, Set> m_sets;
};

inline constexpr int kMaxCanvasSide = 65535;

// A shape as people write it, "W:H" (two whole numbers above 0, such as
// 4:5), and back; none for any other text.
std::optional<QSize> shapeFrom(const QString& text);
QString shapeName(QSize shape);

// Above this share of its area cut away, in percent, a trim looks like a
// mistake (a tolerance too high, a background taken for art) rather than
// margins removed.
inline constexpr int kFlagRemovedPercent = 80;

// The share of the image's area outside the plan's kept rectangle, in whole
// percent rounded half up, as a message shows it; none when the plan keeps
// nothing (no artwork, or a cut that cannot be made) or the image is empty.
std::optional<int> removedShare(const Plan& plan, QSize imageSize);

// Why a plan looks wrong to carry out without a look first.
struct Flag
{
    enum class Reason {
        RemovesTooMuch, // removedPercent is above the limit
        NoArtwork,      // nothing at all counts as artwork
    };
    Reason reason = Reason::NoArtwork;
    // RemovesTooMuch: the removedShare.
    int removedPercent = 0;
    friend bool operator==(const Flag&, const Flag&) = default;
};

// The flag of a plan for an image of imageSize that removes more than
// maxRemovedPercent of its area (as removedShare rounds it) or finds no
// artwork; none for any other plan.
std::optional<Flag> flag(const Plan& plan, QSize imageSize,
                         int maxRemovedPercent = kFlagRemovedPercent);

} // namespace TrimPlan
