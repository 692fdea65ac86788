// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesystem/FileIdentity.h"
#include "filesystem/Trash.h"
#include "model/CropModel.h"
#include "model/SaveNaming.h"
#include "SaveJob.h"
#include "trim/TrimPlan.h"

#include <atomic>
#include <cstdint>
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

// The saves the user pressed, run on workers of their own, and the list of
// saves an undo can take back. It decides the order and what is kept for an
// undo; what a save writes and what its outcome does to the queue of images
// are its client's, on the main thread.
//
// Saves start in the order they were pushed. The saves of a Save All run
// several at once, one per core, each as its memory fits the budget (see
// SaveJob); any other save, and an undo, runs alone, once everything pushed
// before it is done.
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
    // Lets the saves being written finish, so that quitting never leaves a
    // file half done; saves still queued, or waiting for memory, never start.
    ~SaveQueue() override;

    // Runs the save once those before it are done.
    void push(Request request);
    // Whether a save runs or waits to run.
    bool saving() const { return !m_requests.empty() || !m_running.empty(); }
    // Whether a save can be undone: one kept its original, and no save runs.
    bool canUndo() const { return !m_undo.empty() && !saving(); }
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
    // Drops the saves of a Save All that wait to run, and returns how many;
    // those being written finish. Those started that still wait for memory
    // end as SaveJob::Outcome::Kind::Cancelled.
    qsizetype cancelBatch();

    void setBeforeWriting(std::function<void()> step) { m_beforeWriting = std::move(step); }
    const std::function<void()>& beforeWriting() const { return m_beforeWriting; }

Q_SIGNALS:
    void savingChanged();
    // canUndo may have changed.
    void undoChanged();

private:
    // A save or an undo started: what its end is published for.
    struct Started
    {
        std::uint64_t serial = 0;
        Request request;
        std::optional<Running> running; // none for an undo
        // A Save All's: set when it is cancelled (see SaveJob::Input).
        std::shared_ptr<std::atomic<bool>> dropped;
    };

    // Starts the queued saves that may run now, or says that none is under
    // way.
    void startNext();
    // Whether the first queued request may start beside those running.
    bool mayStartNext() const;
    void run(Request request, Job job);
    void publishSave(std::uint64_t serial, SaveJob::Outcome outcome);
    void startRestore(Request request);
    void publishRestore(std::uint64_t serial, QList<SaveJob::Restore> restores);
    Started& started(Request request, std::optional<Running> running);
    std::deque<Started>::iterator find(std::uint64_t serial);
    // Publishing is done: the save leaves those running, and the next start.
    void finish(std::uint64_t serial);
    // The saves of a Save All that have started but wait for memory end
    // without writing.
    void dropWaiting();

    Client& m_client;
    FileDialogs* m_dialogs;
    std::shared_ptr<MemoryBudget> m_budget;
    std::function<void()> m_beforeWriting;
    // Waiting to start, in order; none waits for the window.
    std::deque<Request> m_requests;
    // Started and not yet published, in the order they started.
    std::deque<Started> m_running;
    std::uint64_t m_serial = 0;
    const int m_parallel;
    bool m_starting = false;
    // Newest first.
    std::deque<UndoStep> m_undo;
    // What the Save All under way has kept so far, until closeBatch.
    QList<SavedOriginal> m_batchUndo;
    QThreadPool m_pool;
};
