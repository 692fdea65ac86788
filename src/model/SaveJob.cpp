// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SaveJob.h"

#include "engine/CropEngine.h"
#include "imagefile/ImageFile.h"
#include "model/MemoryBudget.h"

namespace SaveJob {

namespace {

// The user waits for a save: its reads go ahead of decoding ahead.
constexpr auto kUserWaits = MemoryBudget::Priority::Foreground;

} // namespace

Outcome run(const Input& input, MemoryBudget& budget)
{
    Outcome outcome;
    QImage full = input.full;
    QList<QImage> frames = input.frames;
    if (full.isNull()) {
        auto decoded = ItemReading::decode(input.sourcePath, budget, kUserWaits);
        if (!decoded || decoded->identity != input.identity)
            return outcome;
        full = outcome.decoded = std::move(decoded->image);
        frames = outcome.decodedFrames = std::move(decoded->frames);
    }
    const auto trimmed = CropEngine::cropFrames(full, frames, input.rect);
    if (!trimmed)
        return outcome;

    if (!ImageFile::writesEveryFrame(input.type, input.source)) {
        outcome.kind = Outcome::Kind::FramesLost;
        return outcome;
    }
    if (input.beforeWriting)
        input.beforeWriting();
    // Over the source, the file is checked once more at the moment it is
    // replaced: another program's save during ours is kept, not undone.
    const auto expected =
        input.mode == WriteMode::OverExisting ? input.identity : std::optional<FileIdentity>();
    const WriteResult result =
        ImageFile::saveFrames(*trimmed, input.path, input.type, input.source, input.mode, expected);
    if (!result) {
        if (result.error().kind() == Failure::Kind::ChangedOnDisk) {
            outcome.kind = Outcome::Kind::ChangedOnDisk;
            outcome.read = ItemReading::read(input.sourcePath, budget, true, kUserWaits);
        } else {
            outcome.kind = Outcome::Kind::WriteFailed;
            outcome.reason = result.error().reason();
        }
        return outcome;
    }
    outcome.kind = Outcome::Kind::Written;
    if (input.reread) {
        outcome.read = ItemReading::read(input.path, budget, true, kUserWaits);
        if (!outcome.read)
            outcome.writtenIdentity = FileIdentity::withDigest(input.path);
    }
    return outcome;
}

} // namespace SaveJob
