// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AtomicFile.h"
#include "FileIdentity.h"
#include "FileType.h"
#include "ItemReading.h"
#include "SourceTraits.h"

#include <functional>
#include <optional>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class MemoryBudget;

// One save on a worker: crop, encode, write, and read the file back. It
// works on the values it is given and returns what the model publishes on
// the main thread; it never reaches the model.
namespace SaveJob {

struct Input
{
    QString sourcePath;
    FileType type;
    ImageFile::SourceTraits source;
    // The file as the item last knew it: what a decode must find, and what
    // a write over the source expects.
    std::optional<FileIdentity> identity;
    QRectF rect;
    // The full image and an animation's frames when held; null to decode.
    QImage full;
    QList<QImage> frames;
    QString path;
    WriteMode mode = WriteMode::OverExisting;
    // Whether the written file is read back for the item: it is the source.
    bool reread = false;
    // The rectangle keeps the whole image: the source's bytes already are
    // what a save would give, and are kept or copied, not encoded again.
    bool wholeImage = false;
    std::function<void()> beforeWriting;
};

struct Outcome
{
    // Kept: nothing to trim over the source, which was still the file
    // expected and was left as it is.
    enum class Kind { NothingToSave, FramesLost, Written, Kept, ChangedOnDisk, WriteFailed };
    Kind kind = Kind::NothingToSave;
    // Decoded here because it was not held: for the model's cache.
    QImage decoded;
    QList<QImage> decodedFrames;
    // Written: the file read back when asked; ChangedOnDisk: the source as
    // another program left it. None when it could not be read.
    std::optional<ItemReading::Read> read;
    // Written and read back without success: the file as written.
    std::optional<FileIdentity> writtenIdentity;
    // WriteFailed: why, worded to follow a colon.
    QString reason;
};

Outcome run(const Input& input, MemoryBudget& budget);

} // namespace SaveJob
