// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelFixtures.h"

#include "ImageFixtures.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>

namespace ModelFixtures {

// Drives a CropModel for the tests: it writes images to open, starts opens and saves, and runs the
// event loop until a signal or state arrives or the time is up. A wait's result tells only whether
// that happened in time, not whether the work succeeded. FakeDialogs plays the user: each question
// is recorded first, then answered from the front of its own reply queue, or with a cancel or a no
// when that queue is empty.
bool writeFramed(const QString& path, QSize size, QRect art, const char* format)
{
    QImageWriter writer(path, format);
    return writer.write(ImageFixtures::framed(size, art));
}

QStringList pathsOf(const CropModel& model)
{
    QStringList paths;
    for (const auto& item : model.items())
        paths << item.path;
    return paths;
}

bool open(CropModel& model, const QStringList& paths, int timeoutMs)
{
    // The spy's wait counts only an openFinished that arrives while it runs, so the model has to
    // emit it from the event loop, not inside open.
    QSignalSpy finished(&model, &CropModel::openFinished);
    model.open(paths);
    return finished.wait(timeoutMs);
}

bool waitForFullImage(const CropModel& model, const QUuid& id, int timeoutMs)
{
    return QTest::qWaitFor([&] { return model.hasFullImage(id); }, timeoutMs);
}

bool waitForSaves(const CropModel& model, int timeoutMs)
{
    return QTest::qWaitFor([&] { return !model.saving(); }, timeoutMs);
}

// Also true when the model refuses to save, as there is then nothing to wait for; callers read
// errorMessage for the outcome.
bool saveOverOriginal(CropModel& model, int timeoutMs)
{
    model.saveOverOriginal();
    return waitForSaves(model, timeoutMs);
}

bool saveAsNewFile(CropModel& model, int timeoutMs)
{
    model.saveAsNewFile();
    return waitForSaves(model, timeoutMs);
}

} // namespace ModelFixtures

std::optional<QStringList> FakeDialogs::chooseFilesToOpen(const QList<FileType>& types)
{
    ++openCalls;
    lastOpenTypes = types;
    if (openReplies.empty())
        return std::nullopt;
    // Copied before pop_front, which destroys the queued element.
    const QStringList reply = openReplies.front();
    openReplies.pop_front();
    return reply;
}

std::optional<QString> FakeDialogs::chooseSaveLocation(const QString& suggestedPath,
                                                       const FileType& type, const QString& refusal)
{
    ++saveCalls;
    // Added on every call, even when empty, so the list stays in step with saveCalls.
    refusals << refusal;
    lastSuggestedPath = suggestedPath;
    lastSuggestedName = QFileInfo(suggestedPath).fileName();
    lastSaveType = type;
    if (saveReplies.empty())
        return std::nullopt;
    const QString reply = saveReplies.front();
    saveReplies.pop_front();
    return reply;
}

bool FakeDialogs::confirmReplaceWithoutTrash(const QString& path, const QString& reason)
{
    replaceQuestions.append({path, reason});
    if (replaceReplies.empty())
        return false;
    const bool reply = replaceReplies.front();
    replaceReplies.pop_front();
    return reply;
}

std::optional<QString> FakeDialogs::chooseFolderToOpen()
{
    ++folderCalls;
    if (folderReplies.empty())
        return std::nullopt;
    const QString reply = folderReplies.front();
    folderReplies.pop_front();
    return reply;
}

std::optional<NewFilesPlace> FakeDialogs::chooseNewFilesPlace(const QString& startFolder)
{
    ++placeCalls;
    lastPlaceStart = startFolder;
    if (placeReplies.empty())
        return std::nullopt;
    const NewFilesPlace reply = placeReplies.front();
    placeReplies.pop_front();
    return reply;
}
