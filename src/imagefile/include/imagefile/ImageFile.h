// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Failure.h"
#include "base/Result.h"
#include "filesystem/AtomicFile.h"
#include "imagefile/FileType.h"
#include "imagefile/JpegCrop.h"
#include "imagefile/SourceTraits.h"
#include "imagefile/StripSink.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

// Reading and writing image files. Every codec sits behind QImageReader and
// QImageWriter; HEIC/HEIF and GIF writing come from handlers compiled in here.
// JPEG files are decoded with libjpeg-turbo directly where it can give the
// same image (see JpegDecode), since Qt's reader widens every row after.
namespace ImageFile {

// A file as load decodes it: its pixels and what else it held.
struct DecodedFile
{
    // Null when the pixels went to a StripSink instead (see load).
    QImage image;
    FileType type;
    // What else the file held; pass it to save() to keep it.
    SourceTraits source;
    // An animation's every frame, image first, each the whole canvas as
    // shown at its turn; empty for a still image.
    QList<QImage> frames;
    // With Keep::JpegBlocks, a JPEG's coefficients, which its pixels were
    // decoded from, for a crop of its coded blocks; null otherwise.
    std::shared_ptr<JpegCrop::Decoded> jpegBlocks;
};

// What load holds on to besides the image.
enum class Keep {
    Nothing,
    JpegBlocks, // a JPEG's coefficients (see JpegCrop::Decoded)
};

// Why a file did not become an image, as kind (one of the reading kinds,
// Missing to TooLarge) says, with its text: "not an image", "unreadable:
// permission denied" for Unreadable with EACCES, …
Failure loadFailure(Failure::Kind kind, int error = 0);

// The accepted types in the order open dialogs list them.
const QList<FileType>& acceptedTypes();

// The accepted types a save writes as themselves, in the same order; a save
// asked for any other writes PNG (see encode).
QList<FileType> writableTypes();

// Decodes the file at path, upright: its first frame, and an animation's
// every frame (a frame that does not decode fails the whole file). The type is what the
// content says, else what the lower-cased extension says, else PNG. Fails
// (see loadFailure) when the file is missing, is no image, or is larger than
// the decode limit; a pipe or device is refused without being opened, and a
// PNG that claims more than it holds or holds too much metadata (see
// PngChunks) before it is decoded. A name that is not UTF-8 is opened by its
// bytes (see NativePath).
//
// With Keep::JpegBlocks and strips, a JPEG decoded from the blocks held
// keeps no image (DecodedFile::image is null): its pixels go to strips as
// stored, a strip of rows at a time, and strips->finish then gets the turn
// that makes them upright. Every other file loads as without strips.
Result<DecodedFile> load(const QString& path, Keep keep = Keep::Nothing,
                         StripSink* strips = nullptr);

// How many files the caller encodes at once. A codec that spreads one
// encode over threads of its own (HEVC) gives each encode this share of the
// CPUs the encoding thread may run on; one, the default, gives it them all.
void setFilesAtOnce(int files);

// Why an animation of frameCount frames was not encoded: "the image has 4
// frames and they can’t all be written".
QString framesLostReason(int frameCount);

// Whether a save as type keeps every frame of what source says its file
// held: always for a still image.
bool writesEveryFrame(const FileType& type, const SourceTraits& source);

// Encodes image as the writable type closest to type (see writableType),
// keeping what source says the image's file held wherever the written format
// can hold it: losslessness, and Exif and XMP (set upright for image's size).
// Metadata that cannot be carried over is left out; it never fails the
// encoding. An animation's source fails it (Refused): image is one of its
// frames. A source of several pages or images is written whole (TIFF) or not
// at all (Refused). What the encoder fails with is said as "couldn’t encode
// the image: …".
Result<QByteArray> encode(const QImage& image, const FileType& type,
                          const SourceTraits& source = {});

// Encodes image and writes it at path as mode allows (see WriteMode); the
// default saves over an existing file. Atomic: on failure the file that was
// at path is untouched, and no temporary file is left. With expected, a file
// at path that is no longer that one is left as it is (see
// AtomicFile::expect); with keeper, the file replaced is kept first (see
// AtomicFile::keepReplacedWith).
WriteResult save(const QImage& image, const QString& path, const FileType& type,
                 const SourceTraits& source = {}, WriteMode mode = WriteMode::OverExisting,
                 const std::optional<FileIdentity>& expected = std::nullopt,
                 AtomicFile::Keeper* keeper = nullptr);

// Whether encodePadded takes cut: placed on a canvas and saved as type, it
// is coded a row at a time without the canvas ever being made. A still
// JPEG written as JPEG, of the layouts JPEG decodes to.
bool encodesPaddedRows(const QImage& cut, const FileType& type, const SourceTraits& source);

// Whether a file at path, trimmed and saved as its own type, is padded
// without a canvas: its header says it is a JPEG (see encodesPaddedRows).
bool padsInRows(const QString& path);

// cut with its top-left pixel at `at` on a canvas of size, the rest fill
// (opaque): the bytes encode gives for that canvas, metadata and all, the
// canvas never made. Refused where encodesPaddedRows is false.
Result<QByteArray> encodePadded(const QImage& cut, QSize size, QPoint at, QRgb fill,
                                const FileType& type, const SourceTraits& source);

// The same for an animation's frames, all of one size, with the delays and
// loop count source holds; for a still image, the first frame is encoded.
// Refused unless there is one frame for each of source's and the written
// type holds them all (see writesEveryFrame).
Result<QByteArray> encodeFrames(const QList<QImage>& frames, const FileType& type,
                                const SourceTraits& source);
WriteResult saveFrames(const QList<QImage>& frames, const QString& path, const FileType& type,
                       const SourceTraits& source, WriteMode mode = WriteMode::OverExisting,
                       const std::optional<FileIdentity>& expected = std::nullopt,
                       AtomicFile::Keeper* keeper = nullptr);

} // namespace ImageFile
