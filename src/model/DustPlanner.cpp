// SPDX-License-Identifier: GPL-3.0-or-later
#include "DustPlanner.h"

#include "model/ImageOpening.h"

#include <QMetaObject>
#include <QMutexLocker>

DustPlanner::DustPlanner(QObject* parent) : QObject(parent)
{
    // With a single thread, a newly started work() begins only after the previous one has
    // returned, so m_held needs no lock.
    m_pool.setMaxThreadCount(1);
}

DustPlanner::~DustPlanner()
{
    {
        // Without a pending step the worker ends after the plan under way. The lock must be
        // released before the wait, as work() takes it to finish.
        QMutexLocker lock(&m_mutex);
        m_pending.reset();
    }
    m_pool.waitForDone();
}

void DustPlanner::plan(Request request)
{
    QMutexLocker lock(&m_mutex);
    m_pending = std::move(request);
    // The running worker looks at m_pending again before it ends: if B and then C arrive while A
    // is planned, C replaces B.
    if (m_running)
        return;
    m_running = true;
    m_pool.start([this] { work(); });
}

void DustPlanner::work()
{
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            // Checked and cleared under one lock, so a concurrent plan() either leaves its request
            // here or finds m_running false and starts a new run.
            if (!m_pending) {
                m_running = false;
                return;
            }
            request = std::move(*m_pending);
            m_pending.reset();
        }
        const CropEngine::Background background = request.trim.background;
        // Other trim options are not compared; changing only those reuses the map.
        if (!m_held || m_held->id != request.id || m_held->identity != request.identity ||
            m_held->background != background) {
            // The last map goes first: two of 24 megapixels are not held at once.
            m_held.reset();
            m_held = Held{request.id, request.identity, background,
                          levelMapOf(request.image, request.frames, background)};
        }
        TrimPlan::Subject subject = request.subject;
        subject.levels = m_held->map;
        const TrimPlan::Plan plan = TrimPlan::plan(subject, request.trim);
        QMetaObject::invokeMethod(
            this,
            [this, id = request.id, identity = request.identity, trim = request.trim, plan] {
                Q_EMIT planned(id, identity, trim, plan);
            },
            Qt::QueuedConnection);
    }
}
