// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <QByteArray>
#include <QIODevice>

// The colour profile a BMP's version 5 header embeds: read for the image's
// colour space, which Qt's reader leaves unset, and written back where Qt's
// writer has only the short header.
namespace ImageFile::BmpProfile {

// The profile the BMP open on device embeds, its bytes as they are; empty
// when it embeds none, when the profile is larger than a file's metadata
// may be, or when the file does not hold all of it. The device is left
// where it stood.
QByteArray read(QIODevice& device);

// What a version 5 information header holds past a Windows 3 one: the
// red, green, blue and alpha masks, then the colour space, embedded when
// profileSize is not 0 (the profile profileAt bytes from the start of the
// information header), else sRGB.
QByteArray versionFiveFields(const std::array<quint32, 4>& masks, quint32 profileAt,
                             quint32 profileSize);

// bmp, a whole file as Qt's writer writes it (a Windows 3 header, pixels
// not compressed), with a version 5 header instead that embeds icc after
// the pixels; the palette and pixels are the same bytes. bmp as it is when
// icc is empty, when bmp is laid out otherwise, or when the file would pass
// the 4 GB the format's sizes can state.
QByteArray embed(const QByteArray& bmp, const QByteArray& icc);

} // namespace ImageFile::BmpProfile
