// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CropModel.h"
#include "model/FileDialogs.h"

#include <deque>
#include <QImage>
#include <QRect>
#include <QString>

namespace ModelFixtures {

// Writes ImageFixtures::framed(size, art) at path in the Qt format given.
bool writeFramed(const QString& path, QSize size, QRect art, const char* format = "png");

// The paths of the queue, in order.
QStringList pathsOf(const CropModel& model);

// Opens paths and waits until the model says that open has finished; false
// when it did not within the time.
bool open(CropModel& model, const QStringList& paths, int timeoutMs = 60000);

// Waits until the model holds the full image of the item; false when it did
// not within the time.
bool waitForFullImage(const CropModel& model, const QUuid& id, int timeoutMs = 60000);

// Waits until the model has no save running or waiting; false when it
// still had one after the time.
bool waitForSaves(const CropModel& model, int timeoutMs = 60000);

// Saves the active item and waits for that save to be published.
bool saveOverOriginal(CropModel& model, int timeoutMs = 60000);
bool saveAsNewFile(CropModel& model, int timeoutMs = 60000);

} // namespace ModelFixtures

// Answers the model's dialogs from queued replies, remembering what it was
// asked. Once its replies are used up, it answers with a cancel.
class FakeDialogs : public FileDialogs
{
public:
    std::optional<QStringList> chooseFilesToOpen(const QList<FileType>& types) override;
    std::optional<QString> chooseSaveLocation(const QString& suggestedPath, const FileType& type,
                                              const QString& refusal) override;
    bool confirmReplaceWithoutTrash(const QString& path, const QString& reason) override;
    std::optional<QString> chooseFolderToOpen() override;
    std::optional<NewFilesPlace> chooseNewFilesPlace(const QString& startFolder) override;

    std::deque<QStringList> openReplies;
    std::deque<QString> saveReplies;
    // Each save dialog's refusal of the name chosen before: empty for the
    // first.
    QStringList refusals;
    std::deque<QString> folderReplies;
    // Whether to replace a file the trash could not keep; no once used up.
    std::deque<bool> replaceReplies;
    // What each such question named: the path and the reason.
    QList<std::pair<QString, QString>> replaceQuestions;
    // Where a Save All as New writes; a cancel once used up.
    std::deque<NewFilesPlace> placeReplies;
    int placeCalls = 0;
    QString lastPlaceStart;
    int openCalls = 0;
    int saveCalls = 0;
    int folderCalls = 0;
    QList<FileType> lastOpenTypes;
    QString lastSuggestedPath;
    QString lastSuggestedName; // the last part of lastSuggestedPath
    std::optional<FileType> lastSaveType;
};
