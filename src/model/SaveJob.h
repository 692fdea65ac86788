// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "filesystem/AtomicFile.h"
#include "filesystem/FileIdentity.h"
#include "filesystem/Trash.h"
#include "imagefile/FileType.h"
#include "imagefile/SourceTraits.h"
#include "ItemReading.h"
#include "trim/TrimPlan.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class MemoryBudget;

// One save on a worker: crop, encode, write, and read the file back. It
// works on the values it is given and returns what the model publishes on
// the main thread; it never reaches the model. Several may run at once:
// each holds the bytes of its whole work in the budget in one lease, and
// asks for no more while it holds them, so that saves waiting for each
// other's memory always leave one that can go on.
namespace SaveJob {

struct Input
{
    QString sourcePath;
    FileType type = FileType::png();
    ImageFile::SourceTraits source;
    // The file as the item last knew it: what a decode must find, and what
    // a write over the source expects.
    std::optional<FileIdentity> identity;
    // What decides the kept rectangle, as it was when the save was pressed.
    TrimPlan::Options trim;
    // The plan the item's profile gave for trim; none when the profile was
    // made for another background: the profile is then made for trim's
    // from the pixels, and the plan from it, with jpegHeader.
    std::optional<TrimPlan::Plan> plan;
    std::optional<Result<ImageFile::JpegCrop::Header>> jpegHeader;
    // The full image and an animation's frames when held; null to decode.
    QImage full;
    QList<QImage> frames;
    QString path;
    // The type written at path, when the name chose another than the
    // source's (see saveTarget).
    std::optional<FileType> output;
    WriteMode mode = WriteMode::OverExisting;
    // Whether the item follows the written file: it is the source.
    bool reread = false;
    // With reread: the item's new profile and thumbnail are made from the
    // trimmed pixels held here, and its identity from the file as written,
    // instead of reading the file back (a Save All's items but the one on
    // screen). A cut in coded blocks, which holds no pixels, is read back.
    bool fromPixels = false;
    // Whether the file replaced is kept in the trash first; when it cannot
    // be, nothing is written.
    bool keepOriginal = false;
    // A Save All's: a plan that looks wrong (TrimPlan::flag) is left for the
    // user to check, and nothing is written.
    bool leaveFlagged = false;
    // Whether a new name is left unwritten when there is nothing to trim, as
    // the command line leaves it, rather than given the source's bytes.
    bool leaveWhole = false;
    std::function<void()> beforeWriting;
    // A Save All's item whose file another program changed before its turn:
    // nothing is written, and the file is only read for the item, here
    // rather than in the window. beforeReading runs just before.
    bool changed = false;
    std::function<void(const QString& path)> beforeReading = nullptr;
    // Who waits for the save's memory: the user, or a Save All.
    MemoryBudget::Priority priority = MemoryBudget::Priority::Foreground;
    // Set once the save is no longer wanted (a Save All cancelled): if it
    // has not begun by then, it does nothing and says Cancelled.
    std::shared_ptr<const std::atomic<bool>> dropped = nullptr;

    FileType written() const { return output.value_or(type); }
};

struct Outcome
{
    // Kept: nothing to trim over the source, or to a new name leaveWhole
    // leaves, and the source was still the file expected and was left as it
    // is. Flagged: the plan looked wrong and leaveFlagged asked to leave it.
    // Cancelled: dropped before it began. Failed: nothing was written, and
    // reason says why. An outcome not yet decided is a failure.
    enum class Kind {
        Failed,
        NothingToSave,
        FramesLost,
        Written,
        Kept,
        ChangedOnDisk,
        WriteFailed,
        OriginalNotKept, // reason says why; nothing was written
        Flagged,
        NameTaken, // a new name a file already had: nothing was written
        Cancelled,
    };
    Kind kind = Kind::Failed;
    // Decoded here because it was not held: for the model's cache.
    QImage decoded;
    QList<QImage> decodedFrames;
    // Written: the file read back when asked, or the item's reading made
    // from the trimmed pixels (fromPixels; its image then null);
    // ChangedOnDisk: the source as another program left it. None when it
    // could not be read.
    std::optional<ItemReading::ItemFile> read;
    // Written and read back without success: the file as written.
    std::optional<FileIdentity> writtenIdentity;
    // Written: where the trash keeps the file replaced, if one was kept.
    std::optional<Trash::Entry> trashed;
    // Written with a file kept: the file as written, which an undo expects.
    std::optional<FileIdentity> written;
    // Failed, WriteFailed, OriginalNotKept: why, worded to follow a colon.
    QString reason;
    // Written as another format, whose pixels were encoded again where Keep
    // JPEG Quality asked for a cut in coded blocks: that format.
    std::optional<FileType> encodedAgainAs;
};

Outcome run(const Input& input, MemoryBudget& budget);

// Puts back the original of a save (see Trash::restore), if the file at
// its path is still written, and reads it for the item when readBack; else
// only takes its identity, the item as it was before the save showing it
// already (an undo of a Save All decodes nothing).
struct Restore
{
    Trash::Restored restored;
    // Done: the original as it is back, when it could be read.
    std::optional<ItemReading::ItemFile> read;
    // Done without readBack: the file as it is back, when it is there.
    std::optional<FileIdentity> identity;
};
Restore restore(const Trash::Entry& entry, const FileIdentity& written, const QString& path,
                MemoryBudget& budget, bool readBack = true);

} // namespace SaveJob
