// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveJob.h"

#include "engine/CropEngine.h"
#include "filesystem/TrashKeeper.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "model/ImageOpening.h"
#include "model/MemoryBudget.h"

#include <cerrno>
#include <QCoreApplication>

namespace SaveJob {

namespace {

// An undo the user waits for: its read goes ahead of decoding ahead.
constexpr auto kUserWaits = MemoryBudget::Priority::Foreground;

// Another program changed the source: the item is to show its version, read
// once the save's memory is given back (see readForItem).
void sourceChanged(Outcome& outcome)
{
    outcome.kind = Outcome::Kind::ChangedOnDisk;
}

void failedWrite(Outcome& outcome, const WriteResult& result)
{
    switch (result.error().kind()) {
    case Failure::Kind::OriginalNotKept:
        outcome.kind = Outcome::Kind::OriginalNotKept;
        outcome.reason = result.error().reason();
        break;
    case Failure::Kind::ChangedOnDisk:
        sourceChanged(outcome);
        break;
    case Failure::Kind::AlreadyExists:
        outcome.kind = Outcome::Kind::NameTaken;
        outcome.reason = result.error().reason();
        break;
    default:
        outcome.kind = Outcome::Kind::WriteFailed;
        outcome.reason = result.error().reason();
    }
}

// The source as the item expects it, or as it now is when only its status
// change time moved and its bytes confirm it; none when another program
// changed or replaced it, or it is gone.
std::optional<FileIdentity> stillTheSource(const Input& input)
{
    if (!input.identity)
        return std::nullopt;
    return input.identity->check(input.sourcePath).now;
}

// Nothing to trim: encoding again would only lose more of a lossy coding and
// change the file's size. The source stays as it is, or its bytes are
// copied to the new name unless leaveWhole, as long as it is the file the
// item shows.
Outcome keepBytes(const Input& input)
{
    Outcome outcome;
    if (input.beforeWriting)
        input.beforeWriting();
    const auto source = stillTheSource(input);
    if (!source) {
        sourceChanged(outcome);
        return outcome;
    }
    if (input.reread || input.leaveWhole) {
        outcome.kind = Outcome::Kind::Kept;
        return outcome;
    }
    const WriteResult result = copyAtomically(input.sourcePath, input.path, input.mode, source);
    if (!result)
        failedWrite(outcome, result);
    else
        outcome.kind = Outcome::Kind::Written;
    return outcome;
}

// The cut JPEG written as a save writes its encoding: the source's bytes
// are read here, and only while the source is the file the item shows.
WriteResult writeJpegCrop(const Input& input, const QRectF& rect,
                          const std::optional<FileIdentity>& expected, AtomicFile::Keeper* keeper)
{
    const auto source = stillTheSource(input);
    if (!source)
        return Failure(Failure::Kind::ChangedOnDisk, {});
    const auto bytes = readUnchanged(input.sourcePath, source);
    if (!bytes)
        return bytes.error();
    const auto cropped = ImageFile::JpegCrop::crop(*bytes, rect.toRect());
    if (!cropped)
        return cropped.error();
    if (input.beforeWriting)
        input.beforeWriting();
    return writeAtomically(input.path, cropped->bytes, input.mode, expected, keeper);
}

// trimmed, cut by plan from the source: a writer that copies the source's
// own samples (a CMYK TIFF's) is told where, unless the plan pads, whose
// picture holds pixels the source has not.
WriteResult writeEncoded(const Input& input, const QList<QImage>& trimmed,
                         const TrimPlan::Plan& plan, const std::optional<FileIdentity>& expected,
                         AtomicFile::Keeper* keeper)
{
    if (input.beforeWriting)
        input.beforeWriting();
    ImageFile::SourceTraits source = input.source;
    source.cut = plan.pads() ? std::nullopt : std::optional(plan.kept);
    return ImageFile::saveFrames(trimmed, input.path, input.written(), source, input.mode, expected,
                                 keeper);
}

// Why a plan keeps nothing to write.
Outcome refused(const TrimPlan::Plan& plan)
{
    Outcome outcome;
    if (plan.outcome == TrimPlan::Plan::Outcome::Refused)
        outcome.reason = plan.reason;
    else
        outcome.kind = Outcome::Kind::NothingToSave;
    return outcome;
}

// Writes the cut (trimmed frames, or the blocks of plan.kept when none);
// outcome says how it went. What the item is to show of the written file is
// made here from the trimmed pixels where fromPixels asks for it, and read
// later otherwise (see readForItem).
void writeCut(Outcome& outcome, const Input& input, const TrimPlan::Plan& plan,
              const std::optional<QList<QImage>>& trimmed, const QList<QImage>& frames)
{
    // Over the source, the file is checked once more at the moment it is
    // replaced: another program's save during ours is kept, not undone.
    const auto expected =
        input.mode == WriteMode::OverExisting ? input.identity : std::optional<FileIdentity>();
    TrashKeeper keeper;
    AtomicFile::Keeper* keeping = input.keepOriginal ? &keeper : nullptr;
    const WriteResult result = trimmed ? writeEncoded(input, *trimmed, plan, expected, keeping)
                                       : writeJpegCrop(input, plan.kept, expected, keeping);
    if (!result) {
        failedWrite(outcome, result);
        return;
    }
    outcome.kind = Outcome::Kind::Written;
    if (input.written() != input.type && TrimPlan::needsJpegHeader(input.type, input.trim))
        outcome.encodedAgainAs = input.written();
    if (input.reread && input.fromPixels && trimmed)
        outcome.read = ItemReading::fromPixels(input.path, input.written(), trimmed->first(),
                                               frames.isEmpty() ? QList<QImage>() : *trimmed);
    outcome.trashed = keeper.entry();
}

// The pixels' work of a save, within the lease run holds for it: nothing
// here asks the budget again.
Outcome work(const Input& input)
{
    // A source that is gone is written again from the pixels, if held; so
    // is one written as another format.
    const auto whole = [&](const TrimPlan::Plan& plan) {
        return plan.outcome == TrimPlan::Plan::Outcome::Whole && input.written() == input.type &&
               FileIdentity::of(input.sourcePath);
    };
    if (input.plan && whole(*input.plan))
        return keepBytes(input);
    if (input.plan && !input.plan->keeps())
        return refused(*input.plan);
    Outcome outcome;
    QImage full = input.full;
    QList<QImage> frames = input.frames;
    // The cut in coded blocks reads the file's own bytes: its pixels are
    // needed only for a profile made again.
    const bool needsPixels = !input.plan || !input.plan->lossless;
    if (full.isNull() && needsPixels) {
        auto decoded = ItemReading::decodeHeld(input.sourcePath);
        if (!decoded) {
            outcome.reason = decoded.error().reason();
            return outcome;
        }
        if (decoded->identity != input.identity) {
            // Changed after the window looked: what it would write is not
            // what the file now holds.
            sourceChanged(outcome);
            return outcome;
        }
        full = outcome.decoded = std::move(decoded->image);
        frames = outcome.decodedFrames = std::move(decoded->frames);
    }
    TrimPlan::Plan plan;
    if (input.plan) {
        plan = *input.plan;
    } else {
        const auto profile = profileOf(full, frames, input.trim.background);
        if (!profile) {
            outcome.reason = ImageFile::loadFailure(Failure::Kind::TooLarge).reason();
            return outcome;
        }
        std::optional<CropEngine::LevelMap> levels;
        if (TrimPlan::needsLevelMap(input.trim)) {
            levels = levelMapOf(full, frames, input.trim.background);
            if (!levels) {
                outcome.reason = ImageFile::loadFailure(Failure::Kind::TooLarge).reason();
                return outcome;
            }
        }
        plan = TrimPlan::plan({*profile, input.type, input.source.animation.frameCount,
                               input.jpegHeader, input.output, std::move(levels)},
                              input.trim);
        // The pixels decoded here go to the cache whatever comes of it.
        const auto carrying = [&outcome](Outcome next) {
            next.decoded = outcome.decoded;
            next.decodedFrames = outcome.decodedFrames;
            return next;
        };
        if (input.leaveFlagged &&
            TrimPlan::flag(plan, QSize(int(profile->width()), int(profile->height())))) {
            Outcome flagged;
            flagged.kind = Outcome::Kind::Flagged;
            return carrying(std::move(flagged));
        }
        if (whole(plan))
            return carrying(keepBytes(input));
        if (!plan.keeps())
            return carrying(refused(plan));
    }
    std::optional<QList<QImage>> trimmed;
    if (!plan.lossless) {
        trimmed = CropEngine::cropFrames(full, frames, plan.kept, plan.canvas);
        if (!trimmed) {
            outcome.reason = QCoreApplication::translate("SaveJob", "couldn’t crop the image");
            return outcome;
        }
        if (!ImageFile::writesEveryFrame(input.written(), input.source)) {
            outcome.kind = Outcome::Kind::FramesLost;
            return outcome;
        }
    }
    writeCut(outcome, input, plan, trimmed, frames);
    return outcome;
}

// The bytes the save's work holds at its peak: none when the plan, known
// already, leaves no pixels to touch.
std::int64_t workCost(const Input& input)
{
    if (input.plan &&
        (input.plan->outcome == TrimPlan::Plan::Outcome::Whole || !input.plan->keeps()))
        return 0;
    const bool lossless = input.plan && input.plan->lossless;
    return ImageFile::trimCost(input.sourcePath,
                               lossless ? ImageFile::Crop::Lossless : ImageFile::Crop::Encoded);
}

// What the item is to show of the file after the save, read once the
// work's lease is given back, each read with a lease of its own; and the
// file as written, which the next save and an undo expect.
void readForItem(Outcome& outcome, const Input& input, MemoryBudget& budget)
{
    if (outcome.kind == Outcome::Kind::ChangedOnDisk) {
        if (input.beforeReading)
            input.beforeReading(input.sourcePath);
        if (auto read = ItemReading::read(input.sourcePath, budget, true, input.priority))
            outcome.read = std::move(*read);
        return;
    }
    if (outcome.kind != Outcome::Kind::Written)
        return;
    if (input.reread) {
        // The pixels decoded before are no longer the file's.
        outcome.decoded = {};
        outcome.decodedFrames = {};
        if (outcome.read) {
            outcome.read->identity = FileIdentity::withDigest(input.path);
            outcome.read->source = input.source;
        } else if (auto read = ItemReading::read(input.path, budget, true, input.priority)) {
            outcome.read = std::move(*read);
        }
        if (!outcome.read)
            outcome.writtenIdentity = FileIdentity::withDigest(input.path);
    }
    if (outcome.trashed) {
        outcome.written = outcome.read ? outcome.read->identity : outcome.writtenIdentity;
        if (!outcome.written)
            outcome.written = FileIdentity::withDigest(input.path);
    }
}

} // namespace

Outcome run(const Input& input, MemoryBudget& budget)
{
    Outcome outcome;
    if (input.changed) {
        sourceChanged(outcome);
    } else {
        std::optional<MemoryBudget::Lease> lease;
        if (const std::int64_t bytes = workCost(input); bytes > 0) {
            lease.emplace(budget, bytes, input.priority);
            if (!lease->held()) {
                outcome.reason =
                    ImageFile::loadFailure(Failure::Kind::Unreadable, ECANCELED).reason();
                return outcome;
            }
        }
        // Waiting for memory is not yet writing: a cancel meanwhile leaves
        // the file as it is.
        if (input.dropped && input.dropped->load()) {
            outcome.kind = Outcome::Kind::Cancelled;
            return outcome;
        }
        outcome = work(input);
    }
    readForItem(outcome, input, budget);
    return outcome;
}

Restore restore(const Trash::Entry& entry, const FileIdentity& written, const QString& path,
                MemoryBudget& budget, bool readBack)
{
    Restore result{Trash::restore(entry, written), std::nullopt, std::nullopt};
    if (result.restored.kind != Trash::Restored::Kind::Done)
        return result;
    if (!readBack)
        result.identity = FileIdentity::withDigest(path);
    else if (auto read = ItemReading::read(path, budget, false, kUserWaits))
        result.read = std::move(*read);
    return result;
}

} // namespace SaveJob
