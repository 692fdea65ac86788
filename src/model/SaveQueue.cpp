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
        SavedOriginal saved{running.item, running.path, *outcome.written, *outcome.trashed};
        if (running.batch) {
            m_batchUndo.push_back(std::move(saved));
        } else {
            m_undo.push_front({{std::move(saved)}, false});
            Q_EMIT undoChanged();
        }
    }
    m_client.saved(running, outcome);
    finishRequest();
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
    UndoStep step = std::move(m_undo.front());
    m_undo.pop_front();
    const QUuid id = step.saves.front().before.id;
    push({id, trim, std::nullopt, true, std::move(step)});
}

// A Save All's originals are put back on the worker one after another, in
// one task: the window hears of them once, at the end.
void SaveQueue::startRestore(const UndoStep& step)
{
    m_pool.start([this, step, budget = m_budget] {
        QList<SaveJob::Restore> restores;
        restores.reserve(step.saves.size());
        for (const SavedOriginal& saved : step.saves)
            restores.push_back(
                SaveJob::restore(saved.entry, saved.written, saved.path, *budget, !step.batch));
        QMetaObject::invokeMethod(
            this, [this, step, restores = std::move(restores)] { publishRestore(step, restores); },
            Qt::QueuedConnection);
    });
}

void SaveQueue::publishRestore(const UndoStep& step, QList<SaveJob::Restore> restores)
{
    // Perhaps for a moment only (a full disk): those may be tried again, as
    // a step of their own.
    UndoStep again{{}, step.batch};
    for (qsizetype i = 0; i < step.saves.size(); ++i)
        if (restores[i].restored.kind == Trash::Restored::Kind::Failed)
            again.saves.push_back(step.saves[i]);
    if (!again.saves.isEmpty())
        m_undo.push_front(std::move(again));
    m_client.restored(step, restores);
    finishRequest();
}
