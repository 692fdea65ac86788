// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ItemReading.h"
#include "model/SkippedFile.h"
#include "PostBox.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <utility>
#include <vector>

class DetachedPool;
class MemoryBudget;
struct FileIdentity;

// Which file a name leads to, whatever the name: its device and inode.
using FileKey = std::pair<std::uint64_t, std::uint64_t>;
FileKey keyOf(const FileIdentity& identity);

// A file an open left out because it was queued already, before the call
// or earlier in it.
struct KnownFile
{
    QString path;
    FileKey key;
};

// One call of CropModel::open on its way: folder expansion, then one decode
// per file on the pool's workers, the results handed on in expansion order,
// each as soon as every file before it has been read. Lives
// on the main thread; its signals arrive there. Deleting it stops what has
// not started yet and waits for nothing: a file being read is finished by
// its worker, which shares only the budget and the slots with the job.
class OpenJob : public QObject
{
    Q_OBJECT

public:
    // beforeReading, when set, runs on the worker before each file is read.
    OpenJob(QStringList paths, DetachedPool& pool, std::shared_ptr<MemoryBudget> budget,
            std::function<void(const QString&)> beforeReading, QObject* parent = nullptr);
    ~OpenJob() override;

    // queued holds the files in the queue as the open starts: those the
    // expansion finds among them are left out, as are names of a file
    // found earlier in the call.
    void start(QSet<FileKey> queued);

    const QStringList& paths() const { return m_paths; }
    // Whether the caller wants the call's first image shown; the job only
    // carries it.
    bool showFirst() const { return m_showFirst; }
    void setShowFirst(bool show) { m_showFirst = show; }
    // Files found by expansion (0 until it is done) and files read so far.
    qsizetype found() const { return m_found; }
    qsizetype done() const { return m_done; }
    // The file read first once expansion is done, the first path given
    // until then; empty for an open of nothing.
    QString first() const;

    // The files read since the last call that became images, in order, up
    // to the first file still being read; the others join skipped(), with
    // why, in order too. After finished, the rest.
    QList<ItemReading::ItemFile> takeReady();
    const QList<SkippedFile>& skipped() const { return m_skipped; }
    // The files left out as queued, in the order expansion found them;
    // complete once found() is.
    const QList<KnownFile>& known() const { return m_shared->known; }

Q_SIGNALS:
    // After each file read, and once expansion is done.
    void progressed();
    void finished();

private:
    // One expanded path's outcome: the file read, or why there is none.
    struct Slot
    {
        std::optional<ItemReading::ItemFile> file;
        QString reason;
    };
    // What the workers write: each slot by one worker, read here only after
    // that worker's completion has arrived.
    struct Shared
    {
        explicit Shared(OpenJob* job) : box(job) {}
        PostBox box;
        std::atomic<bool> cancelled{false};
        QStringList expanded;
        QList<KnownFile> known;
        std::vector<Slot> slots;
    };

    void startReading();
    void readFiles(qsizetype from, qsizetype to);
    void oneDone(qsizetype index);

    const QStringList m_paths;
    DetachedPool& m_pool;
    std::shared_ptr<MemoryBudget> m_budget;
    std::function<void(const QString&)> m_beforeReading;
    std::shared_ptr<Shared> m_shared;
    qsizetype m_found = 0;
    qsizetype m_done = 0;
    QList<SkippedFile> m_skipped;
    std::vector<bool> m_read; // by slot: whose worker has posted it back
    qsizetype m_taken = 0;    // slots handed on
    bool m_showFirst = false;
};
