// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "imagefile/StripSink.h"

#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <QRect>
#include <QSize>
#include <QString>

// Cropping a JPEG without coding it again: the kept 8 × 8 blocks keep their
// DCT coefficients and the file its quantisation tables, so no pixel of the
// kept area changes (libjpeg-turbo's coefficient API; Qt has no such path).
//
// Rectangles are in the upright picture, as the file is shown once its Exif
// orientation is applied. The pixels are not turned: the crop happens in
// the orientation the file stores them in, and the orientation tag stays,
// so the cropped file shows upright as the source did.
//
// The kept rectangle: the wanted one, mapped to the stored orientation, has
// its left and top edges moved out to the nearest multiple of the file's
// iMCU at or before them (8 pixels, or 16 across a subsampled chroma
// direction: 16 × 16 for 4:2:0, 16 wide × 8 high for 4:2:2, 8 × 8 for
// 4:4:4, greyscale and CMYK), since a JPEG can only start on that grid. Its
// right and bottom edges stay where they are: a last block cut short there
// is allowed. So up to 15 pixels of margin (31 for the rare 4:1:1) stay on
// the stored left and top sides, and no wanted pixel is lost. In the
// upright picture the edges that move out are those the stored left and
// top become:
//
//   orientation      1     2      3       4      5     6      7       8
//   stored left  →   left  right  right   left   top   top    bottom  bottom
//   stored top   →   top   top    bottom  bottom left  right  right   left
//
// and an edge that moves out toward the upright right or bottom lands on
// the grid counted from that side (the stored origin), not from the upright
// origin.
//
// Metadata is kept as a save keeps it, but for the orientation: the Exif
// pixel dimensions are set to the new stored size and its thumbnail (IFD1)
// dropped, the XMP dimensions updated likewise, and every other APPn segment
// (the ICC profile among them) and comment copied as it was, in its order.
// A progressive file stays progressive; greyscale, CMYK and every sampling
// work. A file whose coded data is cut short or corrupt is Damaged, as
// loading takes it. Pure functions of the bytes, safe on any thread.
namespace ImageFile::JpegCrop {

// Both fail as NotAnImage when the bytes do not start as a JPEG ("not a
// JPEG file"), Damaged when its header or coefficients do not read or do not
// write, Refused when the wanted rectangle is empty or not inside the
// picture, and TooLarge when the coefficients do not fit in memory.

// What of a file's header decides where a crop lands: its size and iMCU
// as stored, and its Exif orientation (1 when it has none).
struct Header
{
    QSize stored;
    QSize grid;
    int orientation = 1;
    friend bool operator==(const Header&, const Header&) = default;
};

Result<Header> headerOf(const QByteArray& jpeg);
// The same of the file at path, read only as far as its header goes, so a
// caller can keep it and place a crop without reading the file again. A
// path that cannot be opened fails as Missing or Unreadable, one that is no
// regular file as NotAnImage.
Result<Header> readHeader(const QString& path);

// The upright rectangle a crop of jpeg to wanted keeps (see above); reads
// only the header.
Result<QRect> keptRect(const QByteArray& jpeg, const QRect& wanted);
// The same for a file with that header, without its bytes.
Result<QRect> keptRect(const Header& header, const QRect& wanted);

struct Cropped
{
    QByteArray bytes; // the complete cropped file
    QRect kept;       // what keptRect() gives, in the source's upright picture
};

// jpeg cropped to keptRect(jpeg, wanted).
Result<Cropped> crop(const QByteArray& jpeg, const QRect& wanted);

// A JPEG decoded once for both its pixels and a crop: the coded data is
// read into its coefficients, the pixels come from those, and the crop then
// cuts the same coefficients, so no second pass over the file is made.
// Holds the coefficients (some 2 to 6 bytes a pixel) until it goes.
class Decoded
{
public:
    // The pixels as ImageFile::load gives them before turning them upright,
    // with the blocks held. A file the direct decoder leaves to Qt's reader
    // (see JpegDecode), or over limitBytes of pixels, gives a null image and
    // is cut from its bytes when cropped; none when jpeg does not start as
    // a JPEG or its header does not read. Fails as Damaged when the coded
    // data is cut short or corrupt, whoever decodes the pixels.
    static Result<std::unique_ptr<Decoded>> decode(QByteArray jpeg, std::int64_t limitBytes);
    // The same for the rest of file, from where it stands, read into
    // memory of its own.
    static Result<std::unique_ptr<Decoded>> decode(QIODevice& file, std::int64_t limitBytes);
    // The same with no whole image held: the pixels go to sink a strip of
    // rows at a time, as stored, and takeImage gives a null image. The
    // blocks are held all the same.
    static Result<std::unique_ptr<Decoded>> decode(QIODevice& file, std::int64_t limitBytes,
                                                   StripSink& sink);
    ~Decoded();
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    // The decoded image, handed over once: this keeps no copy.
    QImage takeImage();
    // Whether the pixels were decoded here from the blocks held (into the
    // image or to the sink), not left to Qt's reader.
    bool decodedHere() const;

    struct State;

private:
    explicit Decoded(std::unique_ptr<State> state);
    static Result<std::unique_ptr<Decoded>> made(Result<std::unique_ptr<State>> state);
    friend Result<Header> headerOf(const Decoded& decoded);
    friend Result<QRect> keptRect(const Decoded& decoded, const QRect& wanted);
    friend Result<Cropped> crop(Decoded& decoded, const QRect& wanted);

    std::unique_ptr<State> m_state;
};

// The header of the decoded file.
Result<Header> headerOf(const Decoded& decoded);
// The same as keptRect(jpeg, wanted) and crop(jpeg, wanted) for the
// decoded file. The crop moves the held blocks: a second one is Refused.
Result<QRect> keptRect(const Decoded& decoded, const QRect& wanted);
Result<Cropped> crop(Decoded& decoded, const QRect& wanted);

} // namespace ImageFile::JpegCrop
