// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QString>

namespace ImageFile {

// The bytes reading the file at path will hold at its peak, from its header
// and size alone: the decoded pixels, what its codec holds beside them (its
// own copy, the file read whole), a second copy where the image must be
// turned upright, every frame of an animation, the working strip of the
// artwork profile and the thumbnail. At least the peak, and about a tenth
// above it (see the decode-cost benchmark). 0 when the header tells nothing
// (the decode then fails early or is small).
std::int64_t decodeCost(const QString& path);

// How a trim writes the kept part of an image.
enum class Crop {
    Encoded,  // its pixels coded again
    Lossless, // a JPEG's coded blocks cut (see JpegCrop::Decoded)
};

// The same for trimming the file: the decode, what the encoder of its
// format needs to write the trimmed image, the encoded bytes as they grow,
// and the pages after the first that it copies; for a lossless JPEG crop,
// the coefficients held, the file's bytes and the cropped file instead of
// an encoder, and only a strip of pixels where they are decoded from the
// coefficients (see ImageFile::load with a StripSink).
std::int64_t trimCost(const QString& path, Crop crop = Crop::Encoded);

// The same trim in its two phases: while the file is decoded and its
// profile made (the decode's cost), and while the trimmed image is encoded,
// when only the decoded pixels remain of the decode, beside the encoder and
// the encoded bytes. A lossless JPEG crop holds about the same throughout:
// both are its trimCost. Both 0 when the header tells nothing.
struct TrimPhases
{
    std::int64_t decode = 0;
    std::int64_t encode = 0;
};
TrimPhases trimPhases(const QString& path, Crop crop = Crop::Encoded);

} // namespace ImageFile
