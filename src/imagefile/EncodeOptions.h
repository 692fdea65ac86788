// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "imagefile/FileType.h"
#include "imagefile/SourceTraits.h"

#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

namespace ImageFile {

// The Qt format that writes image as output: Qt's own, except for a BMP
// with alpha, which Qt would write opaque.
QByteArray writerFormat(const QImage& image, const FileType& output);

// The quality output's row gives for what source was: lossy or lossless;
// below 0 for the writer's own.
int writerQuality(const FileType& output, const SourceTraits& source);

// Sets what output needs to keep what source held: the quality its row
// gives for a lossy or lossless source (JPEG and lossy WebP at 92, a
// lossless WebP without loss), and for HEIF the metadata, which its
// encoder writes itself.
void configureWriter(QImageWriter& writer, const FileType& output, const SourceTraits& source,
                     QSize size);

// image encoded as output into memory, with the source's metadata carried
// over where the format holds it. Fails (EncodeFailed) when the encoder
// does, with the encoder's reason. PNG is written by PngWriter, with one
// fixed row filter, wherever it handles the layout, and TIFF by TiffWriter,
// with the source's later pages.
Result<QByteArray> encodeInMemory(const QImage& image, const FileType& output,
                                  const SourceTraits& source);

// Whether encodePaddedInMemory writes cut placed on a canvas as output
// from rows, without the canvas: a still JPEG of the layouts it decodes to.
bool writesPaddedRows(const QImage& cut, const FileType& output, const SourceTraits& source);

// cut with its top-left pixel at `at` on a canvas of size, the rest fill
// (opaque), encoded as output (one writesPaddedRows takes) into memory:
// the bytes encodeInMemory gives for that canvas, the canvas never made.
Result<QByteArray> encodePaddedInMemory(const QImage& cut, QSize size, QPoint at, QRgb fill,
                                        const FileType& output, const SourceTraits& source);

// Whether output has an encoder for animations here (Traits::animation).
bool writesAnimation(const FileType& output);

// frames encoded as an animation of type output (one that writesAnimation),
// with the delays and loop count of source; fails as encodeInMemory does.
Result<QByteArray> encodeAnimationInMemory(const QList<QImage>& frames, const FileType& output,
                                           const SourceTraits& source);

} // namespace ImageFile
