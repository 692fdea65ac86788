// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesystem/FileIdentity.h"
#include "filesystem/Trash.h"
#include "model/CropModel.h"
#include "model/SaveNaming.h"
#include "SaveJob.h"
#include "trim/TrimPlan.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

class FileDialogs;
class MemoryBudget;

// The saves the user pressed, run one at a time on a worker of their own,
// and the list of saves an undo can take back. It decides the order and
// what is kept for an undo; what a save writes and what its outcome does to
// the queue of images are its client's, on the main thread.
class SaveQueue : public QObject
{
    Q_OBJECT

public:
    // A save whose original the trash keeps: what an undo puts back.
    struct SavedOriginal
    {
        CropModel::Item before; // the item as it was before the save
        QString path;
        FileIdentity written;
        Trash::Entry entry;
    };
    // What one undo takes back: one save, or every save of one Save All
    // whose original the trash kept, in the order they were written.
    struct UndoStep
    {
        QList<SavedOriginal> saves;
        bool batch = false;
    };
    // One press of a save, as decided when it was pressed, or of an undo.
    struct Request
    {
        QUuid id;
        // What decides the kept rectangle, as it was when the save was pressed.
        TrimPlan::Options trim;
        // None for a save over the original, else the name chosen and the
        // type it says.
        std::optional<SaveTarget> newFile;
        // False once the user agreed to replace a file the trash can't keep.
        bool keepOriginal = true;
        // An undo: the saves to take back.
        std::optional<UndoStep> undo;
        // One of a Save All: a cancel drops it while it waits, and it never
        // stops to ask (its client says why it was not written).
        bool batch = false;
    };
    // A save ready to run: the job's input and the item it is for, as it
    // was when the save started.
    struct Job
    {
        CropModel::Item item;
        SaveJob::Input input;
    };
    // The save whose job runs: what its outcome is published for.
    struct Running
    {
        CropModel::Item item;
        QString path;
        bool reread = false;
        bool batch = false;
    };

    // What the queue asks of its owner, on the main thread.
    class Client
    {
    public:
        // The job for a save when it starts, or none when it is not to run
        // (the client has said why).
        virtual std::optional<Job> prepare(const Request& request) = 0;
        // A save ended; the queue has kept what an undo needs.
        virtual void saved(const Running& save, SaveJob::Outcome& outcome) = 0;
        // An undo ended, with one restore for each of the step's saves, in
        // their order; those that failed stay on the undo list.
        virtual void restored(const UndoStep& step, QList<SaveJob::Restore>& restores) = 0;

    protected:
        ~Client() = default;
    };

    // The dialogs ask whether to replace a file the trash cannot keep.
    SaveQueue(Client& client, FileDialogs* dialogs, std::shared_ptr<MemoryBudget> budget,
              QObject* parent = nullptr);
    // Lets a save under way finish, so that quitting never leaves its file
    // half done; saves still queued never start.
    ~SaveQueue() override;

    // Runs the save once those before it are done.
    void push(Request request);
    // Whether a save runs or waits to run.
    bool saving() const { return !m_requests.empty(); }
    // Whether a save can be undone: one kept its original, and no save runs.
    bool canUndo() const { return !m_undo.empty() && m_requests.empty(); }
    // Whether the next undo takes back a Save All rather than one save.
    bool undoIsBatch() const { return !m_undo.empty() && m_undo.front().batch; }
    // Queues an undo of the last step: a save that kept its original, or
    // every save of a Save All that did.
    void undoLast(const TrimPlan::Options& trim);
    // The saves of the Save All that ended become one undo step, above
    // those before it.
    void closeBatch();
    // Forgets what an undo would put back for the item.
    void forgetUndoOf(const QUuid& id);
    // Drops the saves of a Save All that wait to run; the one that runs
    // finishes. Returns how many were dropped.
    qsizetype cancelBatch();

    void setBeforeWriting(std::function<void()> step) { m_beforeWriting = std::move(step); }
    const std::function<void()>& beforeWriting() const { return m_beforeWriting; }

Q_SIGNALS:
    void savingChanged();
    // canUndo may have changed.
    void undoChanged();

private:
    // Starts the first queued save, or says that none is under way.
    void startNext();
    void run(Job job);
    void publishSave(SaveJob::Outcome outcome);
    void startRestore(const UndoStep& step);
    void publishRestore(const UndoStep& step, QList<SaveJob::Restore> restores);
    void finishRequest();

    Client& m_client;
    FileDialogs* m_dialogs;
    std::shared_ptr<MemoryBudget> m_budget;
    std::function<void()> m_beforeWriting;
    // Saves run one at a time, the first of these; none waits for the
    // window but the one it runs.
    std::deque<Request> m_requests;
    std::optional<Running> m_running;
    // Newest first.
    std::deque<UndoStep> m_undo;
    // What the Save All under way has kept so far, until closeBatch.
    QList<SavedOriginal> m_batchUndo;
    QThreadPool m_pool;
};
