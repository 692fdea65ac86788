// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Animated GIF and WebP files the tests make for themselves, written with
// giflib and libwebp directly so that they never depend on the program's
// own writers, and read back through QImageReader as the program reads them.
namespace AnimationFixtures {

// Frames and timing as QImageReader gives them: whole-canvas frames, a
// delay in milliseconds per frame, and the repeats after the first play
// (-1: forever).
struct Animation
{
    QList<QImage> frames;
    QList<int> delays;
    int loopCount = 0;
    // A WebP's canvas colour, as its ANIM chunk holds it; libwebp's default.
    quint32 background = 0xffffffff;
};

// The artwork rectangles of sample()'s frames, and their union.
const QList<QRect>& sampleArt();
QRect sampleUnion();

// Four 40 × 30 frames, each transparent but for an opaque rectangle of its
// own colour at its own place (sampleArt()), shown for 100, 200, 300 and
// 400 ms, repeated three times.
Animation sample();

// Writes animation at path; false when that fails. GIF frames may use only
// transparent, red, green, blue and yellow pixels.
bool writeGif(const QString& path, const Animation& animation);
// The same with each frame as its artwork rectangle alone (sampleArt()),
// drawn over the frames before it and never disposed of, as optimised GIFs
// are: frame i shows the artwork of frames 0 to i (see accumulated()).
bool writeGifOfSampleRectangles(const QString& path);
Animation accumulated(const Animation& animation);
bool writeWebP(const QString& path, const Animation& animation, bool lossless = true,
               const QByteArray& xmp = {});
// The XMP chunk of the WebP file at path; empty when it has none.
QByteArray webPXmp(const QString& path);
// The background colour and the plays (0: forever) of the animated WebP at
// path, from its ANIM chunk; none when it has none.
struct WebPCanvas
{
    quint32 background = 0;
    quint32 plays = 0;
};
std::optional<WebPCanvas> webPCanvas(const QString& path);

// Writes sample() as a.gif and a.webp into folder, and gives the tests a
// "name" column with a row for each; false when a write fails.
bool writeSamples(const QString& folder);
void addSampleRows();

// What QImageReader reads from path, or for a WebP libwebp's decoder; no
// frames when it reads none. A GIF's delays are the ones its file holds,
// read with giflib.
Animation read(const QString& path);

// Every frame of animation cut to rect, timing unchanged.
Animation cropped(const Animation& animation, QRect rect);

// Where two animations differ in frame count, delays, loop count or the
// pixels of a frame (compared normalized), worded; empty when they agree.
QString difference(const Animation& actual, const Animation& expected);

// image as ARGB32 with every transparent pixel 0: what any two codecs that
// keep the pixels exactly agree on.
QImage normalized(const QImage& image);

} // namespace AnimationFixtures
