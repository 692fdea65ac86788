// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Whole files of every format the program reads, each with artwork to
// trim and, where the format holds them, several frames or pages, and
// ways to cut them short: what a failed download or a full disk leaves.
namespace DamageFixtures {

// 400 × 300, artwork 301 × 201 at 50, 50 on white: what a still image
// trims to when it is read whole.
inline const QSize kSize{400, 300};
inline const QRect kArt{50, 50, 301, 201};

struct Sample
{
    QString name;     // file name, with the format's extension
    QByteArray bytes; // the whole file
    int images = 1;   // frames or pages the whole file holds
};

// One of every format and layout: a baseline and a progressive JPEG, a
// PNG, a BMP and a run-length coded one, a GIF of 4 frames, a TIFF of 3 pages, a still and an
// animated WebP (4 frames) and a HEIC of 2 images. Empty bytes when the machine cannot write one.
QList<Sample> samples();

// Three RGB pages of the framed picture, one strip of 16 rows each, in
// compression (a libtiff COMPRESSION_ value): uncompressed, a cut anywhere
// loses rows or a page. The TIFF of samples() is COMPRESSION_NONE.
QByteArray tiffPages(uint16_t compression);

// The cuts a test makes: a third, a half and all but the last byte.
struct Cut
{
    const char* name;
    qsizetype (*length)(qsizetype whole);
};
QList<Cut> cuts();

} // namespace DamageFixtures
