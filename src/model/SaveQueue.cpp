// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveQueue.h"

#include "model/CoreCount.h"
#include "model/FileDialogs.h"
#include "model/MemoryBudget.h"

#include <algorithm>
#include <QMetaObject>
#include <utility>

SaveQueue::SaveQueue(Client& client, FileDialogs* dialogs, std::shared_ptr<MemoryBudget> budget,
                     QObject* parent)
    : QObject(parent), m_client(client), m_dialogs(dialogs), m_budget(std::move(budget)),
      m_parallel(coreCount())
{
    m_pool.setMaxThreadCount(m_parallel);
}

SaveQueue::~SaveQueue()
{
    dropWaiting();
    m_pool.waitForDone();
}

void SaveQueue::push(Request request)
{
    const bool wasSaving = saving();
    m_requests.push_back(std::move(request));
    if (!wasSaving)
        Q_EMIT savingChanged();
    startNext();
}

bool SaveQueue::mayStartNext() const
{
    if (m_running.empty())
        return true;
    // Only a Save All's saves run beside each other; one runs alone once
    // every other is done, and while it runs nothing else starts.
    const Request& next = m_requests.front();
    if (!next.batch || !m_running.front().request.batch ||
        qsizetype(m_running.size()) >= m_parallel)
        return false;
    // Of two saves to one new name the first pushed gets it: the second
    // waits, to find it taken.
    return !next.newFile ||
           std::none_of(m_running.cbegin(), m_running.cend(), [&](const Started& save) {
               return save.running && save.running->path == next.newFile->path;
           });
}

void SaveQueue::startNext()
{
    // A request pushed while one is prepared waits for this loop to reach it.
    if (m_starting)
        return;
    m_starting = true;
    while (!m_requests.empty() && mayStartNext()) {
        if (m_requests.front().undo) {
            Request undo = std::move(m_requests.front());
            m_requests.pop_front();
            startRestore(std::move(undo));
            continue;
        }
        // Still queued while it is prepared, so that a save is under way
        // throughout.
        auto job = m_client.prepare(m_requests.front());
        Request request = std::move(m_requests.front());
        m_requests.pop_front();
        if (job)
            run(std::move(request), std::move(*job));
    }
    m_starting = false;
    if (!saving())
        Q_EMIT savingChanged();
}

SaveQueue::Started& SaveQueue::started(Request request, std::optional<Running> running)
{
    auto dropped = request.batch ? std::make_shared<std::atomic<bool>>(false) : nullptr;
    m_running.push_back({++m_serial, std::move(request), std::move(running), std::move(dropped)});
    return m_running.back();
}

std::deque<SaveQueue::Started>::iterator SaveQueue::find(std::uint64_t serial)
{
    return std::find_if(m_running.begin(), m_running.end(),
                        [serial](const Started& save) { return save.serial == serial; });
}

void SaveQueue::finish(std::uint64_t serial)
{
    if (const auto save = find(serial); save != m_running.end())
        m_running.erase(save);
    startNext();
}

void SaveQueue::run(Request request, Job job)
{
    const bool batch = request.batch;
    Started& save = started(std::move(request),
                            Running{std::move(job.item), job.input.path, job.input.reread, batch});
    job.input.dropped = save.dropped;
    // Nobody waits for one file of a Save All: the image on screen goes first.
    if (batch)
        job.input.priority = MemoryBudget::Priority::Background;
    m_pool.start([this, serial = save.serial, input = std::move(job.input), budget = m_budget] {
        SaveJob::Outcome outcome = SaveJob::run(input, *budget);
        QMetaObject::invokeMethod(
            this,
            [this, serial, outcome = std::move(outcome)]() mutable {
                publishSave(serial, std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void SaveQueue::publishSave(std::uint64_t serial, SaveJob::Outcome outcome)
{
    const auto save = find(serial);
    if (save == m_running.end())
        return;
    // Copies: the dialog below runs an event loop.
    const Request request = save->request;
    const Running running = *save->running;
    using Kind = SaveJob::Outcome::Kind;
    if (outcome.kind == Kind::OriginalNotKept && !running.batch) {
        // Asked on the main thread, then the same save once more, at once.
        if (m_dialogs->confirmReplaceWithoutTrash(running.path, outcome.reason)) {
            Request again = request;
            again.keepOriginal = false;
            m_requests.push_front(std::move(again));
        }
    } else if (outcome.kind == Kind::Written && outcome.trashed && outcome.written) {
        SavedOriginal saved{running.item, running.path, *outcome.written, *outcome.trashed};
        if (running.batch) {
            m_batchUndo.push_back(std::move(saved));
        } else {
            m_undo.push_front({{std::move(saved)}, false});
            Q_EMIT undoChanged();
        }
    }
    m_client.saved(running, outcome);
    finish(serial);
}

void SaveQueue::closeBatch()
{
    if (m_batchUndo.isEmpty())
        return;
    m_undo.push_front({std::exchange(m_batchUndo, {}), true});
    Q_EMIT undoChanged();
}

void SaveQueue::forgetUndoOf(const QUuid& id)
{
    const auto ofItem = [&](const SavedOriginal& saved) { return saved.before.id == id; };
    m_batchUndo.removeIf(ofItem);
    bool forgot = false;
    for (UndoStep& step : m_undo)
        forgot = step.saves.removeIf(ofItem) > 0 || forgot;
    std::erase_if(m_undo, [](const UndoStep& step) { return step.saves.isEmpty(); });
    if (forgot)
        Q_EMIT undoChanged();
}

void SaveQueue::dropWaiting()
{
    for (const Started& save : m_running) {
        if (save.dropped)
            save.dropped->store(true);
    }
}

qsizetype SaveQueue::cancelBatch()
{
    dropWaiting();
    return std::erase_if(m_requests, [](const Request& request) { return request.batch; });
}

void SaveQueue::undoLast(const TrimPlan::Options& trim)
{
    if (!canUndo())
        return;
    UndoStep step = std::move(m_undo.front());
    m_undo.pop_front();
    const QUuid id = step.saves.front().before.id;
    push({id, trim, std::nullopt, true, std::move(step)});
}

// A Save All's originals are put back on the worker one after another, in
// one task: the window hears of them once, at the end.
void SaveQueue::startRestore(Request request)
{
    const Started& save = started(std::move(request), std::nullopt);
    m_pool.start([this, serial = save.serial, step = *save.request.undo, budget = m_budget] {
        QList<SaveJob::Restore> restores;
        restores.reserve(step.saves.size());
        for (const SavedOriginal& saved : step.saves)
            restores.push_back(
                SaveJob::restore(saved.entry, saved.written, saved.path, *budget, !step.batch));
        QMetaObject::invokeMethod(
            this,
            [this, serial, restores = std::move(restores)]() mutable {
                publishRestore(serial, std::move(restores));
            },
            Qt::QueuedConnection);
    });
}

void SaveQueue::publishRestore(std::uint64_t serial, QList<SaveJob::Restore> restores)
{
    const auto save = find(serial);
    if (save == m_running.end())
        return;
    const UndoStep step = *save->request.undo;
    // Perhaps for a moment only (a full disk): those may be tried again, as
    // a step of their own.
    UndoStep again{{}, step.batch};
    for (qsizetype i = 0; i < step.saves.size(); ++i)
        if (restores[i].restored.kind == Trash::Restored::Kind::Failed)
            again.saves.push_back(step.saves[i]);
    if (!again.saves.isEmpty())
        m_undo.push_front(std::move(again));
    m_client.restored(step, restores);
    finish(serial);
}
