// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveQueue.h"

#include "model/FileDialogs.h"
#include "model/MemoryBudget.h"

#include <QMetaObject>
#include <utility>

SaveQueue::SaveQueue(Client& client, FileDialogs* dialogs, std::shared_ptr<MemoryBudget> budget,
                     QObject* parent)
    : QObject(parent), m_client(client), m_dialogs(dialogs), m_budget(std::move(budget))
{
    m_pool.setMaxThreadCount(1);
}

SaveQueue::~SaveQueue()
{
    m_pool.waitForDone();
}

void SaveQueue::push(Request request)
{
    m_requests.push_back(std::move(request));
    if (m_requests.size() == 1) {
        Q_EMIT savingChanged();
        startNext();
    }
}

void SaveQueue::startNext()
{
    while (!m_requests.empty()) {
        const Request& request = m_requests.front();
        if (request.undo) {
            startRestore(*request.undo);
            return;
        }
        if (auto job = m_client.prepare(request)) {
            run(std::move(*job));
            return;
        }
        m_requests.pop_front();
    }
    Q_EMIT savingChanged();
}

void SaveQueue::finishRequest()
{
    m_requests.pop_front();
    startNext();
}

void SaveQueue::run(Job job)
{
    m_running =
        Running{std::move(job.item), job.input.path, job.input.reread, m_requests.front().batch};
    m_pool.start([this, input = std::move(job.input), budget = m_budget] {
        SaveJob::Outcome outcome = SaveJob::run(input, *budget);
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { publishSave(outcome); },
            Qt::QueuedConnection);
    });
}

void SaveQueue::publishSave(SaveJob::Outcome outcome)
{
    const Running running = std::move(*m_running);
    m_running.reset();
    using Kind = SaveJob::Outcome::Kind;
    if (outcome.kind == Kind::OriginalNotKept && !running.batch) {
        // Asked on the main thread, then the same save once more, at once.
        if (m_dialogs->confirmReplaceWithoutTrash(running.path, outcome.reason)) {
            Request again = m_requests.front();
            again.keepOriginal = false;
            m_requests.insert(m_requests.begin() + 1, std::move(again));
        }
    } else if (outcome.kind == Kind::Written && outcome.trashed && outcome.written) {
        m_undo.push_front({running.item, running.path, *outcome.written, *outcome.trashed});
        Q_EMIT undoChanged();
    }
    m_client.saved(running, outcome);
    finishRequest();
}

void SaveQueue::forgetUndoOf(const QUuid& id)
{
    const auto before = m_undo.size();
    std::erase_if(m_undo, [&](const SavedOriginal& saved) { return saved.before.id == id; });
    if (m_undo.size() != before)
        Q_EMIT undoChanged();
}

qsizetype SaveQueue::cancelBatch()
{
    if (m_requests.empty())
        return 0;
    // The first one runs, or is asked about: it finishes or rolls back.
    return std::erase_if(m_requests, [first = &m_requests.front()](const Request& request) {
        return &request != first && request.batch;
    });
}

void SaveQueue::undoLast(const TrimPlan::Options& trim)
{
    if (!canUndo())
        return;
    SavedOriginal saved = std::move(m_undo.front());
    m_undo.pop_front();
    const QUuid id = saved.before.id;
    push({id, trim, std::nullopt, true, std::move(saved)});
}

void SaveQueue::startRestore(const SavedOriginal& saved)
{
    m_pool.start([this, saved, budget = m_budget] {
        SaveJob::Restore restore =
            SaveJob::restore(saved.entry, saved.written, saved.path, *budget);
        QMetaObject::invokeMethod(
            this, [this, saved, restore = std::move(restore)] { publishRestore(saved, restore); },
            Qt::QueuedConnection);
    });
}

void SaveQueue::publishRestore(const SavedOriginal& saved, SaveJob::Restore restore)
{
    // Perhaps for a moment only (a full disk): it may be tried again.
    if (restore.restored.kind == Trash::Restored::Kind::Failed)
        m_undo.push_front(saved);
    m_client.restored(saved, restore);
    finishRequest();
}
