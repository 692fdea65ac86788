// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenJob.h"

#include "model/FolderExpansion.h"
#include "model/MemoryBudget.h"

#include <QThreadPool>

OpenJob::OpenJob(QStringList paths, QThreadPool& pool, std::shared_ptr<MemoryBudget> budget,
                 QObject* parent)
    : QObject(parent), m_paths(std::move(paths)), m_pool(pool), m_budget(std::move(budget)),
      m_shared(std::make_shared<Shared>())
{}

OpenJob::~OpenJob()
{
    m_shared->cancelled = true;
}

void OpenJob::start()
{
    // Listing folders touches the disk, which may be slow or remote.
    m_pool.start([this, shared = m_shared] {
        if (shared->cancelled)
            return;
        shared->expanded = FolderExpansion::expandingFolders(m_paths);
        shared->slots.resize(std::size_t(shared->expanded.size()));
        QMetaObject::invokeMethod(this, &OpenJob::startReading, Qt::QueuedConnection);
    });
}

void OpenJob::startReading()
{
    m_found = m_shared->expanded.size();
    Q_EMIT progressed();
    if (m_found == 0) {
        Q_EMIT finished();
        return;
    }
    for (qsizetype i = 0; i < m_found; ++i) {
        m_pool.start([this, i, shared = m_shared, budget = m_budget] {
            if (!shared->cancelled) {
                const QString& path = shared->expanded[i];
                // The first image is the one most likely shown next, so it
                // comes back whole; the others only as profile and thumbnail.
                auto read = ItemReading::read(path, *budget, i == 0);
                Slot& slot = shared->slots[std::size_t(i)];
                if (read)
                    slot.result = Result{path, std::move(*read)};
                else
                    slot.reason = read.error().reason();
            }
            QMetaObject::invokeMethod(this, &OpenJob::oneDone, Qt::QueuedConnection);
        });
    }
}

void OpenJob::oneDone()
{
    ++m_done;
    Q_EMIT progressed();
    if (m_done == m_found)
        Q_EMIT finished();
}

QList<OpenJob::Result> OpenJob::takeResults()
{
    QList<Result> results;
    m_skipped.clear();
    for (qsizetype i = 0; i < qsizetype(m_shared->slots.size()); ++i) {
        Slot& slot = m_shared->slots[std::size_t(i)];
        if (slot.result)
            results.append(std::move(*slot.result));
        else
            m_skipped.append({m_shared->expanded[i], std::move(slot.reason)});
    }
    m_shared->slots.clear();
    return results;
}
