// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenJob.h"

#include "DetachedPool.h"
#include "filesystem/FileIdentity.h"
#include "model/FolderExpansion.h"
#include "model/MemoryBudget.h"

OpenJob::OpenJob(QStringList paths, DetachedPool& pool, std::shared_ptr<MemoryBudget> budget,
                 std::function<void(const QString&)> beforeReading, QObject* parent)
    : QObject(parent), m_paths(std::move(paths)), m_pool(pool), m_budget(std::move(budget)),
      m_beforeReading(std::move(beforeReading)), m_shared(std::make_shared<Shared>(this))
{}

OpenJob::~OpenJob()
{
    m_shared->box.close();
    m_shared->cancelled = true;
}

FileKey keyOf(const FileIdentity& identity)
{
    return {identity.device, identity.inode};
}

namespace {

// Leaves out of paths every file in queued or named before, by its device
// and inode, and returns those, in order; queued gains the files kept. A
// name that leads nowhere stays, to be counted as not opened.
QList<KnownFile> leaveOutKnown(QStringList& paths, QSet<FileKey>& queued)
{
    QList<KnownFile> known;
    QStringList kept;
    kept.reserve(paths.size());
    for (QString& path : paths) {
        const auto identity = FileIdentity::of(path);
        if (identity) {
            const FileKey key = keyOf(*identity);
            if (queued.contains(key)) {
                known.append({std::move(path), key});
                continue;
            }
            queued.insert(key);
        }
        kept.append(std::move(path));
    }
    paths = std::move(kept);
    return known;
}

} // namespace

void OpenJob::start(QSet<FileKey> queued)
{
    // Listing folders touches the disk, which may be slow or remote.
    m_pool.start([this, paths = m_paths, shared = m_shared, queued = std::move(queued)]() mutable {
        if (shared->cancelled)
            return;
        shared->expanded = FolderExpansion::expandingFolders(paths);
        shared->known = leaveOutKnown(shared->expanded, queued);
        shared->slots.resize(std::size_t(shared->expanded.size()));
        shared->box.post([this] { startReading(); });
    });
}

QString OpenJob::first() const
{
    if (m_found > 0)
        return m_shared->expanded.first();
    return m_paths.isEmpty() ? QString() : m_paths.first();
}

void OpenJob::startReading()
{
    m_found = m_shared->expanded.size();
    m_read.assign(std::size_t(m_found), false);
    Q_EMIT progressed();
    if (m_found == 0) {
        Q_EMIT finished();
        return;
    }
    // The first file is read alone: it is shown first, and it is ready
    // soonest when no other read competes for the cores and the memory.
    readFiles(0, 1);
}

void OpenJob::readFiles(qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        m_pool.start([this, i, shared = m_shared, budget = m_budget, before = m_beforeReading] {
            if (!shared->cancelled) {
                const QString& path = shared->expanded[i];
                if (before)
                    before(path);
                // The first image is the one most likely shown next, so it
                // comes back whole; the others only as profile and thumbnail.
                auto read = ItemReading::read(path, *budget, i == 0);
                Slot& slot = shared->slots[std::size_t(i)];
                if (read)
                    slot.file = std::move(*read);
                else
                    slot.reason = read.error().reason();
            }
            shared->box.post([this, i] { oneDone(i); });
        });
    }
}

void OpenJob::oneDone(qsizetype index)
{
    m_read[std::size_t(index)] = true;
    ++m_done;
    if (index == 0)
        readFiles(1, m_found);
    Q_EMIT progressed();
    if (m_done == m_found)
        Q_EMIT finished();
}

QList<ItemReading::ItemFile> OpenJob::takeReady()
{
    QList<ItemReading::ItemFile> files;
    for (; m_taken < m_found && m_read[std::size_t(m_taken)]; ++m_taken) {
        Slot& slot = m_shared->slots[std::size_t(m_taken)];
        if (slot.file)
            files.append(std::move(*slot.file));
        else
            m_skipped.append({m_shared->expanded[m_taken], std::move(slot.reason)});
        slot = Slot();
    }
    return files;
}
