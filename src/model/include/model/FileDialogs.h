// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/FileType.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

// Where a Save All as New writes its files: beside each image under the name
// the command line gives its copy (suggestedSavePath), or into one folder
// under each image's own file name.
struct NewFilesPlace
{
    enum class Where { NextToEach, IntoFolder };
    Where where = Where::NextToEach;
    QString folder; // IntoFolder: the one chosen
};

// The open and save dialogs the model asks. The window gives it real ones;
// tests answer with fixed paths or a cancel.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // Several existing files of the given types, in a fixed order; none when
    // cancelled.
    virtual std::optional<QStringList> chooseFilesToOpen(const QList<FileType>& types) = 0;

    // One existing folder, to open the images in it; none when cancelled.
    virtual std::optional<QString> chooseFolderToOpen() = 0;

    // One path to write a file of type to, starting in the folder of
    // suggestedPath with its name filled in; none when cancelled. A
    // refusal, when not empty, says why the name last chosen (suggestedPath)
    // was not taken: the dialog shows it as it comes back.
    virtual std::optional<QString> chooseSaveLocation(const QString& suggestedPath,
                                                      const FileType& type,
                                                      const QString& refusal) = 0;

    // Where a Save All as New writes, asked once for the whole queue; a
    // folder chooser, when one is asked for, starts in startFolder. None
    // when cancelled.
    virtual std::optional<NewFilesPlace> chooseNewFilesPlace(const QString& startFolder) = 0;

    // Whether to replace the file at path although it could not be kept in
    // the trash (reason says why, worded to follow a colon); no when
    // cancelled.
    virtual bool confirmReplaceWithoutTrash(const QString& path, const QString& reason) = 0;
};
