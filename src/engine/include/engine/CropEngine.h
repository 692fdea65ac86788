// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <QImage>
#include <QImageIOHandler>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QStringView>
#include <span>
#include <vector>

// The trim engine: a decoded image in one fixed analysable form, the bounding
// box of its artwork under a tolerance, and the crop to that box. Stateless.
namespace CropEngine {

// One decoded image with a tightly packed copy of its pixels: 8-bit RGBA in
// that byte order, alpha premultiplied, sRGB, top row first, no row padding.
// Immutable; copies share the image and the pixel storage.
class Buffer
{
public:
    // None for an image without pixels, or when the pixel copy cannot be made
    // (byte count overflow, allocation failure).
    static std::optional<Buffer> fromImage(const QImage& image);

    // The decoded image, unchanged. Crops and previews use this, never the bytes.
    const QImage& image() const { return m_image; }
    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    // Exactly width × height × 4 bytes.
    std::span<const std::uint8_t> pixels() const;

private:
    Buffer(QImage image, QImage rgba);

    QImage m_image;
    QImage m_rgba; // Format_RGBA8888_Premultiplied, bytesPerLine == 4 × width
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
};

// The two 8-bit cut-offs a tolerance stands for: artwork needs alpha > alpha
// and at least one colour channel < white.
struct Cutoffs
{
    std::uint8_t alpha = 0;
    std::uint8_t white = 255;
};
Cutoffs cutoffsFor(double tolerance);

// What counts as empty around the artwork besides transparency, which always
// does: white and the shades the tolerance lets near it, the border colour
// the image's corners agree on, or a colour given. A pixel is empty when each
// of its stored (premultiplied) colour bytes lies within the tolerance's
// distance of the colour's, the distance that makes white's cut-off.
class Background
{
public:
    enum class Kind { White, Auto, Colour };

    // White, the rule the trim has always had.
    Background() = default;
    static Background white() { return {}; }
    static Background automatic();
    // The colour's alpha is ignored: the colour is taken as opaque.
    static Background colour(QRgb rgb);
    // "#RRGGBB", the digits in either case; none for anything else.
    static std::optional<Background> fromHex(QStringView text);

    Kind kind() const { return m_kind; }
    // Opaque; white for White and Auto.
    QRgb colour() const { return m_colour; }

    bool operator==(const Background& other) const = default;

private:
    Background(Kind kind, QRgb colour) : m_kind(kind), m_colour(colour) {}

    Kind m_kind = Kind::White;
    QRgb m_colour = 0xFFFFFFFF;
};

// Bounding box of the artwork pixels (inclusive bounds), or none when there
// is no artwork. A tolerance of 0 or less gives the whole image unread.
std::optional<QRectF> contentRect(const Buffer& buffer, double tolerance);
std::optional<QRectF> contentRect(const Buffer& buffer, double tolerance, Background background);
// The same over raw bytes (width × height × 4, RGBA), for callers and tests
// that hold pixels without an image; border is the opaque colour that counts
// as empty.
std::optional<QRectF> contentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                  std::int64_t height, double tolerance);
std::optional<QRectF> contentRect(std::span<const std::uint8_t> pixels, std::int64_t width,
                                  std::int64_t height, double tolerance, QRgb border);

// The colour that counts as empty in the buffer at a tolerance, opaque, for
// the window to show: white's or the one given, and for Auto the rounded mean
// of the four corner pixels when all four are opaque and, channel by channel,
// within the tolerance's distance of each other, otherwise white.
QRgb borderColour(const Buffer& buffer, Background background, double tolerance);

// What is kept of an image: the artwork's rectangle grown by margin pixels on
// every side (a negative margin counts as 0) and clamped to the image. No
// artwork stays none; a margin that reaches every edge gives the whole image.
std::optional<QRectF> keptRect(std::optional<QRectF> artwork, QSize image, int margin);

// For every row and every column of an image, the number of tolerance levels
// (the distinct cut-off pairs over tolerances above 0) at which it still holds
// an artwork pixel: enough to give the content rectangle for any tolerance
// without the pixels. Made for one background. Auto's colour can change with
// the tolerance, from white to the corners' colour where they start to agree,
// so its profile holds the levels for both and picks by tolerance: a slider
// step stays a lookup. Immutable; copies share the storage.
class Profile
{
public:
    // An empty profile, 0 × 0, with no artwork at any tolerance.
    Profile();

    // Read from the decoded image a strip of rows at a time, each strip
    // converted exactly as Buffer::fromImage converts the whole image, so no
    // full-size copy is made; pixels that already hold those bytes (sRGB
    // RGB32 and premultiplied 32-bit) are read in place. The same levels as
    // fromBuffer, and none where Buffer::fromImage gives none. Thread-safe.
    // (A ProfileBuilder given the image's rows.)
    static std::optional<Profile> fromImage(const QImage& image, Background background = {});
    // From the whole-image buffer: the reference fromImage must equal.
    static Profile fromBuffer(const Buffer& buffer, Background background = {});
    // The profile of the frames of an animation as one: at every tolerance
    // each row and column holds artwork where any frame's does, so its content
    // rectangle is the union of the frames' rectangles there, each frame
    // judged by its own border colour. None without profiles, or for profiles
    // of different sizes.
    static std::optional<Profile> united(std::span<const Profile> profiles);

    // The profile of the image turned as a reader turns it upright: the
    // mirror, the flip, then the quarter turn clockwise. Exactly that
    // image's, border colours included.
    Profile transformed(QImageIOHandler::Transformations turn) const;

    std::int64_t width() const;
    std::int64_t height() const;
    // One entry per row (top first) and per column (left first), for the
    // border colour of the lowest tolerances: unpacked from the compact form
    // the profile keeps them in.
    std::vector<std::uint16_t> rowLevels() const;
    std::vector<std::uint16_t> columnLevels() const;
    // What borderColour gives for the image at this tolerance; for a united
    // profile, the first frame's.
    QRgb borderColour(double tolerance) const;

    bool operator==(const Profile& other) const;

private:
    struct Data;
    explicit Profile(std::shared_ptr<const Data> data);
    friend std::optional<QRectF> contentRect(const Profile& profile, double tolerance);
    friend class ProfileBuilder;

    std::shared_ptr<const Data> m_data;
};

// The profile of an image handed over a strip of rows at a time, top first,
// for a reader that never holds the whole of it: the one fromImage gives for
// the image the strips make up, whatever their heights. Not thread-safe;
// each reader has its own.
class ProfileBuilder
{
public:
    // For an image of size. Auto reads the corners from its top and bottom
    // rows, which must come first (a row each, of the image's width); the
    // other backgrounds ignore them.
    ProfileBuilder(QSize size, Background background, const QImage& topRow,
                   const QImage& bottomRow);
    ~ProfileBuilder();
    ProfileBuilder(ProfileBuilder&&) noexcept;
    ProfileBuilder& operator=(ProfileBuilder&&) noexcept;

    // The next rows, in any format, every strip in the same one. False, and
    // no profile, for rows of another width or past the last row, or when
    // the conversion fails. The rows are read during the call only.
    bool add(const QImage& rows);
    // Once every row was added, the profile; none otherwise.
    std::optional<Profile> finish() &&;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The same rectangle contentRect gives over the pixels the profile was made
// from, for every tolerance, in time proportional to width + height.
std::optional<QRectF> contentRect(const Profile& profile, double tolerance);
// What is kept of the image the profile was made from at the tolerance,
// with margin (see keptRect above).
std::optional<QRectF> keptRect(const Profile& profile, double tolerance, int margin);

// The largest speck ignoreSpecks may name, in pixels.
inline constexpr int kMaxSpeck = 8;

// Every pixel's tolerance level (the levels a Profile keeps per row and
// column), for one background: what finding the artwork's box while
// ignoring specks needs at any tolerance, since which pixels make up a
// speck changes with it. Two bytes a pixel, twice that for Auto when the
// corners agree only above the lowest levels. Made once per image and
// background; a slider step then reads only the bands near the box.
// Immutable; copies share the storage.
class LevelMap
{
public:
    // An empty map, 0 × 0, with no artwork at any tolerance.
    LevelMap();

    // The levels of the pixels as Profile::fromImage judges them, border
    // colours included; none where it gives none. Thread-safe.
    static std::optional<LevelMap> fromImage(const QImage& image, Background background = {});
    // The map of an animation's frames as one, each pixel at the highest
    // level any frame gives it (see Profile::united). None without maps, or
    // for maps of different sizes.
    static std::optional<LevelMap> united(std::span<const LevelMap> maps);

    std::int64_t width() const;
    std::int64_t height() const;

private:
    struct Data;
    explicit LevelMap(std::shared_ptr<const Data> data);
    friend std::optional<QRectF> contentRect(const LevelMap& map, double tolerance,
                                             int ignoreSpecks);

    std::shared_ptr<const Data> m_data;
};

// The bounding box of the artwork at the tolerance when every speck counts
// as background: a group of artwork pixels, joined side to side or corner
// to corner, whose box is at most ignoreSpecks pixels wide and high and
// around which no other artwork lies within ignoreSpecks pixels of that
// box (beyond the image's edges is background). The pixels stay as they
// are. An ignoreSpecks of 0 or less ignores nothing: the rectangle
// contentRect gives over the pixels; above kMaxSpeck it counts as
// kMaxSpeck.
std::optional<QRectF> contentRect(const LevelMap& map, double tolerance, int ignoreSpecks);
// What is kept of the image at the tolerance, specks ignored, with margin
// (see keptRect above).
std::optional<QRectF> keptRect(const LevelMap& map, double tolerance, int margin, int ignoreSpecks);

// The part of image inside rect, in the image's own format, depth and colour
// space; the image itself when rect has the full size. The part reads the
// image's own pixels (it keeps them alive) rather than a copy of them.
std::optional<QImage> crop(const QImage& image, const QRectF& rect);
// The same for the buffer's image.
std::optional<QImage> crop(const Buffer& buffer, const QRectF& rect);
// What a save writes of a decoded file: image cropped to rect or, when
// frames holds an animation's frames (image first), every one of them, as
// all frames are trimmed alike. None when a crop fails.
std::optional<QList<QImage>> cropFrames(const QImage& image, const QList<QImage>& frames,
                                        const QRectF& rect);

// The picture a cut is placed on: its size, where the cut's top-left pixel
// sits in it, and the opaque colour of the rest (see padColour). A canvas
// of the cut's own size at (0, 0) adds nothing.
struct Canvas
{
    QSize size;
    QPoint at;
    QRgb fill = 0xFFFFFFFF;
    friend bool operator==(const Canvas&, const Canvas&) = default;
};

// What the pixels a canvas adds to image are: transparent (0) where the
// image has an alpha channel, else fill, made opaque.
QRgb padColour(const QImage& image, QRgb fill);

// cropFrames placed on canvas: each frame cut to rect, then, where the
// canvas adds to it, a new image of the canvas's size whose added pixels
// are exactly padColour and whose cut pixels are the frame's own. The
// frame's format, colour space and text are kept; an indexed or
// sub-byte format, which cannot hold any colour exactly, becomes 32-bit.
// Only the canvases are allocated. None when a crop fails, the cut does not
// fit inside the canvas, or a canvas cannot be allocated.
std::optional<QList<QImage>> cropFrames(const QImage& image, const QList<QImage>& frames,
                                        const QRect& rect, const Canvas& canvas);

} // namespace CropEngine
