// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

// Files of every format that carry a colour profile, Exif and XMP, written
// with each format's own library and exiv2, and what a file holds of them
// read back the same way: the profile by the codec (libpng's chunk, the
// JPEG's APP2 segments, libtiff, the WebP chunk, libheif, the BMP header),
// Exif and XMP by exiv2 (libheif's blocks for HEIF).
namespace MetadataFixtures {

// The pixels as stored: white around artwork at kArt, its edges on the
// 16-pixel blocks a JPEG crop cuts at.
inline const QSize kStored{64, 48};
inline const QRect kArt{16, 16, 32, 16};

// A small valid display profile (version 2, RGB matrix and curves), made
// byte by byte here, with a tag of its own that no reader parses: a writer
// that makes its profile again from what it understood loses it.
QByteArray rgbProfile();

// A HEIF file of image, coded by libheif, with the profile, and the Exif
// (from its TIFF header on) and XMP blocks beside it, any of them empty for
// none, and image stored as an Exif orientation of turn (1 to 8) says, its
// rotation and mirror boxes turning it upright; false when that fails.
bool writeHeif(const QString& path, const QImage& image, const QByteArray& icc,
               const QByteArray& exif, const QByteArray& xmp, int turn = 1);

// The same read back through libheif, of the file's primary image.
struct HeifBlocks
{
    QByteArray profile;
    QByteArray exif;
    QByteArray xmp;
};
HeifBlocks heifBlocks(const QString& path);

struct Source
{
    QString format; // png, jpeg, tiff, webp, heic, bmp, gif
    int orientation = 1;
    bool animated = false; // gif and webp: the animation fixture's frames
    int pages = 1;         // tiff: every page the same picture and profile
    bool cmyk = false;     // tiff: the CMYK pages of TiffFixtures
    bool boxes = false;    // heic: the orientation in its boxes too, as cameras write it
    int bits = 24;         // bmp: 8 (a palette), 24, or 32 (alpha, the margin transparent)
};

// Writes source at path with the profile, the Exif and the XMP the format
// can hold; false when that fails.
bool write(const QString& path, const Source& source);

// What a file says about its pixels.
struct Held
{
    QList<QByteArray> profiles;  // one per page or image; empty ones where none
    QMap<QString, QString> exif; // key → type and value, as exiv2 reads them
    QMap<QString, QString> xmp;  // key → value
};
Held read(const QString& path);

// How after may differ from before: the dimension tags give storedSize, the
// size of after's pixels as stored; the orientation is 1 when turned (the
// pixels were turned upright), else unchanged. A TIFF's tags that lay out
// its pixels are its encoder's and are not compared.
struct Allowed
{
    QSize storedSize;
    bool turned = false;
    bool tiffLayout = false;
};

// What the format written keeps; false where it has no place for it, and
// the file written must then hold none.
struct Keeps
{
    bool profile = true;
    bool exif = true;
    bool xmp = true;
};

// Where after differs from before beyond what allowed lets it, one line
// each, or where it holds what keeps says it cannot; empty when neither.
QString difference(const Held& before, const Held& after, const Allowed& allowed,
                   const Keeps& keeps);

} // namespace MetadataFixtures

Q_DECLARE_METATYPE(MetadataFixtures::Source)
Q_DECLARE_METATYPE(MetadataFixtures::Keeps)
