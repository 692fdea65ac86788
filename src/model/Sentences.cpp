// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sentences.h"

#include "NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Sentences {

QString fileName(const QString& path)
{
    return NativePath::forDisplay(QFileInfo(path).fileName());
}

// The model's context, where translators have always found these. A count
// picks its form through the translation, English included.
QString skipped(qsizetype count)
{
    return QCoreApplication::translate("CropModel", "%n files couldn’t be opened.", nullptr,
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

QString writeFailure(const QString& path, const QString& reason)
{
    if (reason.isEmpty())
        return writeFailure(path);
    // Reasons are worded to follow a colon, in lower case.
    QString sentence = reason;
    sentence[0] = sentence[0].toUpper();
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    return writeFailure(path) + QLatin1Char(' ') + sentence;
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
    return QCoreApplication::translate(
               "CropModel",
               "“%1” has %n frames and they can’t all be written, so it was not saved.", nullptr,
               frameCount)
        .arg(fileName(path));
}

} // namespace Sentences
