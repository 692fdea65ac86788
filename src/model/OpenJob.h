// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ItemReading.h"
#include "model/SkippedFile.h"

#include <atomic>
#include <memory>
#include <optional>
#include <QList>
#include <QObject>
#include <QStringList>
#include <vector>

class MemoryBudget;
class QThreadPool;

// One call of CropModel::open on its way: folder expansion, then one decode
// per file on the pool's workers, the results kept in expansion order. Lives
// on the main thread; its signals arrive there. Deleting it stops what has
// not started yet; the owner waits for the pool before the budget goes.
class OpenJob : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        QString path;
        ItemReading::Read read;
    };

    OpenJob(QStringList paths, QThreadPool& pool, std::shared_ptr<MemoryBudget> budget,
            QObject* parent = nullptr);
    ~OpenJob() override;

    void start();

    const QStringList& paths() const { return m_paths; }
    // Files found by expansion (0 until it is done) and files read so far.
    qsizetype found() const { return m_found; }
    qsizetype done() const { return m_done; }

    // After finished: the files that became images, in order, and those
    // that did not, with why, in order too.
    QList<Result> takeResults();
    const QList<SkippedFile>& skipped() const { return m_skipped; }

Q_SIGNALS:
    void progressed();
    void finished();

private:
    // One expanded path's outcome: its result, or why there is none.
    struct Slot
    {
        std::optional<Result> result;
        QString reason;
    };
    // What the workers write: each slot by one worker, read here only after
    // that worker's completion has arrived.
    struct Shared
    {
        std::atomic<bool> cancelled{false};
        QStringList expanded;
        std::vector<Slot> slots;
    };

    void startReading();
    void oneDone();

    const QStringList m_paths;
    QThreadPool& m_pool;
    std::shared_ptr<MemoryBudget> m_budget;
    std::shared_ptr<Shared> m_shared;
    qsizetype m_found = 0;
    qsizetype m_done = 0;
    QList<SkippedFile> m_skipped;
};
