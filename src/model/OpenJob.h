// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ItemReading.h"
#include "PostBox.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QObject>
#include <QStringList>
#include <vector>

class DetachedPool;
class MemoryBudget;

// One call of CropModel::open on its way: folder expansion, then one decode
// per file on the pool's workers, the results kept in expansion order. Lives
// on the main thread; its signals arrive there. Deleting it stops what has
// not started yet and waits for nothing: a file being read is finished by
// its worker, which shares only the budget and the slots with the job.
class OpenJob : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        QString path;
        ItemReading::Read read;
    };

    // beforeReading, when set, runs on the worker before each file is read.
    OpenJob(QStringList paths, DetachedPool& pool, std::shared_ptr<MemoryBudget> budget,
            std::function<void(const QString&)> beforeReading, QObject* parent = nullptr);
    ~OpenJob() override;

    void start();

    const QStringList& paths() const { return m_paths; }
    // Files found by expansion (0 until it is done) and files read so far.
    qsizetype found() const { return m_found; }
    qsizetype done() const { return m_done; }

    // After finished: the files that became images, in order, and how many
    // did not.
    QList<Result> takeResults();
    qsizetype skipped() const { return m_skipped; }

Q_SIGNALS:
    void progressed();
    void finished();

private:
    // What the workers write: each slot by one worker, read here only after
    // that worker's completion has arrived.
    struct Shared
    {
        explicit Shared(OpenJob* job) : box(job) {}
        PostBox box;
        std::atomic<bool> cancelled{false};
        QStringList expanded;
        std::vector<std::optional<Result>> slots;
    };

    void startReading();
    void oneDone();

    const QStringList m_paths;
    DetachedPool& m_pool;
    std::shared_ptr<MemoryBudget> m_budget;
    std::function<void(const QString&)> m_beforeReading;
    std::shared_ptr<Shared> m_shared;
    qsizetype m_found = 0;
    qsizetype m_done = 0;
    qsizetype m_skipped = 0;
};
