// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Sentences.h"

#include "filesystem/NativePath.h"
#include "trim/TrimPlan.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Sentences {

// Takes the last component of the path and hands it to NativePath::forDisplay. The sentences below
// that name a file take the name from here, so a change to how names are shown belongs in this one
// place.
QString fileName(const QString& path)
{
    return NativePath::forDisplay(QFileInfo(path).fileName());
}

// The model's context, where translators have always found these. A count
// picks its form through the translation, English included.
QString skipped(qsizetype count)
{
    // translate puts the number in place of %n and takes it as an int, hence the cast. The nullptr
    // before it is the unused disambiguation text. With no translation loaded, a count of 1 reads
    // "1 files couldn’t be opened."
    return QCoreApplication::translate("CropModel", "%n files couldn’t be opened.", nullptr,
                                       int(count));
}

QString alreadyQueued(qsizetype count)
{
    return QCoreApplication::translate("CropModel", "%n files were already in the queue.", nullptr,
                                       int(count));
}

QString noImages()
{
    return QCoreApplication::translate("CropModel", "No supported images found.");
}

QString nothingToSave()
{
    return QCoreApplication::translate("CropModel", "Nothing to save.");
}

QString writeFailure(const QString& path)
{
    return QCoreApplication::translate("CropModel", "Couldn’t write to “%1”.").arg(fileName(path));
}

namespace {

// A reason, worded to follow a colon in lower case, as a sentence after
// the one given.
QString withReason(const QString& sentence, const QString& reason)
{
    // Besides leaving the sentence without a stray full stop, this return guards second[0] below,
    // which needs at least one character.
    if (reason.isEmpty())
        return sentence;
    QString second = reason;
    second[0] = second[0].toUpper();
    // A reason that already ends in a full stop keeps just that one. "disk full" after "Couldn’t
    // write to “a.png”." gives "Couldn’t write to “a.png”. Disk full."
    if (!second.endsWith(QLatin1Char('.')))
        second += QLatin1Char('.');
    return sentence + QLatin1Char(' ') + second;
}

// Counts' parts joined into one sentence: "Saved 2 images; 1 had nothing
// to trim."
QString countsSentence(const QStringList& parts)
{
    // Expects at least one part; an empty list would come out as a lone full stop. Both callers
    // see to that by falling back to their "0" wording when no other count is set.
    QString sentence = parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    // The English parts that can come first start with a capital or a digit, which toUpper leaves
    // as it is; this matters for a translation whose first part starts with a small letter.
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

} // namespace

QString writeFailure(const QString& path, const QString& reason)
{
    // The one-argument overload makes the first sentence, so both forms share one translated text.
    return withReason(writeFailure(path), reason);
}

QString changedOnDisk(const QString& path)
{
    return QCoreApplication::translate("CropModel", "“%1” changed on disk and was reloaded.")
        .arg(fileName(path));
}

QString changedAndUnreadable(const QString& path)
{
    return QCoreApplication::translate("CropModel",
                                       "“%1” changed on disk and couldn’t be opened again.")
        .arg(fileName(path));
}

QString framesLost(const QString& path, int frameCount)
{
    // %n is filled inside translate, before arg puts in the file name, so a name that itself
    // contains "%n" is shown unchanged.
    return QCoreApplication::translate(
               "CropModel",
               "“%1” has %n frames and they can’t all be written, so it was not saved.", nullptr,
               frameCount)
        .arg(fileName(path));
}

QString unwritableName(const QString& path, const QString& extension, const QStringList& extensions)
{
    // The three values go into one arg call, which replaces the markers in a single pass: a file
    // name containing "%2" is not filled with the extension, as it would be with chained calls.
    // The text supplies the dot, so extension comes without one.
    return QCoreApplication::translate("CropModel",
                                       "“%1” can’t be saved: .%2 isn’t a format that can be "
                                       "written. End the name in one of %3.")
        .arg(fileName(path), extension, extensions.join(QStringLiteral(", ")));
}

QString nameTaken(const QString& path)
{
    return QCoreApplication::translate("CropModel",
                                       "“%1” already exists. Choose it again to replace it.")
        .arg(fileName(path));
}

QString savedEncodedAgain(const QString& path, const QString& format)
{
    // One arg call for both values here too, so a "%2" in the file name stays as it is.
    return QCoreApplication::translate(
               "CropModel",
               "Saved “%1” (encoded again as %2; JPEG quality can only be kept in a JPEG).")
        .arg(fileName(path), format);
}

QString replaceWithoutTrash(const QString& path)
{
    return QCoreApplication::translate(
               "CropModel", "“%1” can’t be moved to the trash. Replace it without a way back?")
        .arg(fileName(path));
}

QString restored(const QString& path)
{
    return QCoreApplication::translate("CropModel", "Restored “%1”.").arg(fileName(path));
}

QString originalGoneFromTrash(const QString& path)
{
    return QCoreApplication::translate("CropModel",
                                       "The original of “%1” is no longer in the trash.")
        .arg(fileName(path));
}

QString changedSinceSaved(const QString& path)
{
    return QCoreApplication::translate(
               "CropModel", "“%1” changed since it was saved, so its original stays in the trash.")
        .arg(fileName(path));
}

QString restoreFailure(const QString& path, const QString& reason)
{
    return withReason(
        QCoreApplication::translate("CropModel", "Couldn’t restore “%1”.").arg(fileName(path)),
        reason);
}

QString putBackAll(qsizetype putBack, qsizetype notPutBack)
{
    QStringList parts;
    // Zero is said when there is nothing else to say: 0 and 0 give "Put back 0 originals.", 0 and
    // 2 give "2 couldn’t be put back.", and 3 and 1 give "Put back 3 originals; 1 couldn’t be put
    // back."
    if (putBack > 0 || notPutBack == 0)
        parts << QCoreApplication::translate("CropModel", "Put back %n originals", nullptr,
                                             int(putBack));
    if (notPutBack > 0)
        parts << QCoreApplication::translate("CropModel", "%n couldn’t be put back", nullptr,
                                             int(notPutBack));
    return countsSentence(parts);
}

// The Reason functions give a lower-case clause without a file name or full stop, to follow a
// colon or go through withReason. Keep the wording in step with the full sentence of the same
// case, here originalGoneFromTrash.
QString originalGoneFromTrashReason()
{
    return QCoreApplication::translate("CropModel", "the original is no longer in the trash");
}

QString changedSinceSavedReason()
{
    return QCoreApplication::translate(
        "CropModel", "changed since it was saved, so its original stays in the trash");
}

QString flagged(const TrimPlan::Flag& flag)
{
    switch (flag.reason) {
    case TrimPlan::Flag::Reason::RemovesTooMuch:
        return QCoreApplication::translate("CropModel", "Trims away %1 % of the image")
            .arg(flag.removedPercent);
    // Leaves the switch for the return below it, which also gives the function a result on every
    // path.
    case TrimPlan::Flag::Reason::NoArtwork:
        break;
    }
    return QCoreApplication::translate("CropModel", "No artwork found");
}

QString savedAll(const SaveAllCounts& counts)
{
    const auto n = [](qsizetype count) { return int(count); };
    QStringList parts;
    // cancelled is left out of this sum on purpose of the wording: a Save All cancelled before
    // anything was done reads "Saved 0 images; cancelled with 5 left as they were." With 0 saved
    // and 3 flagged, the saved part is dropped and the sentence starts at "3 looked wrong".
    if (counts.saved > 0 || counts.nothingToTrim + counts.flagged + counts.reloaded +
                                    counts.nameTaken + counts.failed ==
                                0)
        parts << QCoreApplication::translate("CropModel", "Saved %n images", nullptr,
                                             n(counts.saved));
    if (counts.nothingToTrim > 0)
        parts << QCoreApplication::translate("CropModel", "%n had nothing to trim", nullptr,
                                             n(counts.nothingToTrim));
    if (counts.flagged > 0)
        parts << QCoreApplication::translate("CropModel",
                                             "%n looked wrong and were left for you to check",
                                             nullptr, n(counts.flagged));
    if (counts.reloaded > 0)
        parts << QCoreApplication::translate("CropModel", "%n changed on disk and were reloaded",
                                             nullptr, n(counts.reloaded));
    if (counts.nameTaken > 0)
        parts << QCoreApplication::translate("CropModel", "%n names were taken already", nullptr,
                                             n(counts.nameTaken));
    if (counts.failed > 0)
        parts << QCoreApplication::translate("CropModel", "%n couldn’t be saved", nullptr,
                                             n(counts.failed));
    // Comes last, and is not a part that can stand first: when the other counts are zero, the
    // saved part above is there before it.
    if (counts.cancelled > 0)
        parts << QCoreApplication::translate("CropModel", "cancelled with %n left as they were",
                                             nullptr, n(counts.cancelled));
    return countsSentence(parts);
}

QString nothingToKeepReason()
{
    return QCoreApplication::translate("CropModel", "nothing in it counts as artwork");
}

// Takes the frame count for the plural form, as framesLost does, but leaves the file to be named
// by whatever the reason is attached to.
QString framesLostReason(int frameCount)
{
    return QCoreApplication::translate("CropModel",
                                       "its %n frames can’t all be written, so it was not saved",
                                       nullptr, frameCount);
}

QString changedAndUnreadableReason()
{
    return QCoreApplication::translate("CropModel", "changed on disk and couldn’t be opened again");
}

QString nameTakenReason()
{
    return QCoreApplication::translate("CropModel", "a file of that name already exists");
}

} // namespace Sentences
