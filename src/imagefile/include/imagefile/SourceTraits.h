// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

namespace ImageFile {

// Exif and XMP as a file held them, in the forms every container shares.
struct EmbeddedMetadata
{
    // TIFF-structured Exif, starting at its byte-order mark ("II*\0" or
    // "MM\0*"); empty for none.
    QByteArray exif;
    // The XMP packet as UTF-8 text; empty for none.
    QByteArray xmp;

    bool isEmpty() const { return exif.isEmpty() && xmp.isEmpty(); }
};

// How an animated GIF or WebP plays, in QImageReader's terms. Still images
// have one frame and nothing else.
struct Animation
{
    int frameCount = 1;
    // Milliseconds each frame is shown, one per frame once they are read.
    QList<int> delays;
    // Repeats after the first play; -1 repeats forever.
    int loopCount = 0;
    // The canvas colour an animated WebP asks for, as its ANIM chunk holds
    // it (alpha, red, green, blue from the high byte down); none when the
    // source says none, and the encoder's own is written.
    std::optional<quint32> background;

    bool isAnimated() const { return frameCount > 1; }
};

// What the file an image was loaded from held beyond its pixels, so that a
// save can keep it. The default is an image of unknown origin: lossless,
// without metadata.
struct SourceTraits
{
    // The pixels went through a lossy coder (JPEG, lossy WebP, HEIC); a
    // lossless source is written back without loss where the format can.
    bool lossy = false;
    EmbeddedMetadata metadata;
    // Where the decoder turns the pixels by the file's own boxes rather than
    // by the Exif orientation (HEIF): whether it turned them. A save sets the
    // orientation in the metadata to 1 only when it did; the Exif
    // orientation of such a file did not turn the pixels and stays.
    bool turnedByDecoder = false;
    // The file the image was read from, for a writer that copies from it
    // what a trim leaves alone (a TIFF's later pages); empty for none.
    QString path;
    // The pages of a TIFF, the top-level images of a HEIF: a save keeps
    // those after the first, or refuses and says why.
    int pageCount = 1;
    Animation animation;
    // The rectangle of the file's first page, upright, that the image being
    // encoded was cut from: set where a trim made the image, for a writer
    // that copies the source's own samples instead of Qt's (a CMYK TIFF's).
    // None when the image is not such a cut; the writer then encodes the
    // image's pixels.
    std::optional<QRect> cut;
};

} // namespace ImageFile
