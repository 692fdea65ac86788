// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace TrimPlan {
struct Flag;
}

// The sentences the window's status line and the command line share, in
// one place so that both say the same. File names are shown as a user
// reads them, inside typographic quotes.
namespace Sentences {

// The last part of path as a user reads it: a byte that is not UTF-8 shows
// as U+FFFD.
QString fileName(const QString& path);

// "3 files couldn’t be opened." for files that did not become images.
QString skipped(qsizetype count);
// "3 files were already in the queue." for files an open left out.
QString alreadyQueued(qsizetype count);
// For a non-empty list of paths that names no image at all.
QString noImages();
// For a save with no active image, or nothing in it to keep.
QString nothingToSave();
// "Couldn’t write to “name”." for a failed write to path.
QString writeFailure(const QString& path);
// The same followed by the reason as a sentence of its own:
// "Couldn’t write to “name”. Permission denied."
QString writeFailure(const QString& path, const QString& reason);
// For a save that found its source changed by another program.
QString changedOnDisk(const QString& path);
QString changedAndUnreadable(const QString& path);
// For a save of an animation whose frames the writer cannot all keep.
QString framesLost(const QString& path, int frameCount);
// Why a name chosen for a save is not taken, shown as the dialog comes
// back: "“a.txt” can’t be saved: .txt isn’t a format that can be written.
// End the name in one of .png, .jpeg." for extensions, and for a name whose
// added extension stands for a file already there.
QString unwritableName(const QString& path, const QString& extension,
                       const QStringList& extensions);
QString nameTaken(const QString& path);
// After a save as another format where Keep JPEG Quality asked for a cut in
// coded blocks, which only a JPEG can hold: "Saved “a.png” (encoded again as
// PNG; JPEG quality can only be kept in a JPEG)."
QString savedEncodedAgain(const QString& path, const QString& format);
// The question before a save replaces a file it could not keep in the trash.
QString replaceWithoutTrash(const QString& path);
// After an undone save: "Restored “a.png”."
QString restored(const QString& path);
// For an undo that found the original gone from the trash, or the saved
// file changed since, or could not put it back.
QString originalGoneFromTrash(const QString& path);
QString changedSinceSaved(const QString& path);
QString restoreFailure(const QString& path, const QString& reason);
// What one undo of a Save All did: "Put back 287 originals; 3 couldn’t be
// put back." A count of 0 is left out, as in savedAll.
QString putBackAll(qsizetype putBack, qsizetype notPutBack);
// Why an original of that undo was not put back, worded to follow a colon.
QString originalGoneFromTrashReason();
QString changedSinceSavedReason();
// Why an image looks wrong to save as it would be trimmed: "Trims away 93 %
// of the image", or "No artwork found".
QString flagged(const TrimPlan::Flag& flag);

// What one Save All did, in one sentence: "Saved 287 images; 10 had nothing
// to trim; 3 changed on disk and were reloaded." Counts of 0 are left out.
struct SaveAllCounts
{
    qsizetype saved = 0;
    qsizetype nothingToTrim = 0;
    qsizetype reloaded = 0;
    qsizetype failed = 0;
    qsizetype cancelled = 0; // left as they were by a cancel
    qsizetype flagged = 0;   // looked wrong to save unseen (TrimPlan::flag)
    qsizetype nameTaken = 0; // new names a file already had, left as it was
};
QString savedAll(const SaveAllCounts& counts);
// Why a file of a Save All was not written, worded to follow a colon as a
// skipped file's reason is.
QString nothingToKeepReason();
QString framesLostReason(int frameCount);
QString changedAndUnreadableReason();
QString nameTakenReason();

} // namespace Sentences
