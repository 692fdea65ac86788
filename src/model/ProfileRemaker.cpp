// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileRemaker.h"

#include "model/ImageOpening.h"

#include <QMetaObject>

// Makes profiles one at a time on a single pool thread and posts each result back to the object's
// own thread, so m_making is touched there alone and needs no lock.
ProfileRemaker::ProfileRemaker(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

ProfileRemaker::~ProfileRemaker()
{
    m_pool.waitForDone();
}

void ProfileRemaker::make(const QUuid& id, const std::optional<FileIdentity>& identity,
                          CropEngine::Background background, const QImage& image,
                          const QList<QImage>& frames)
{
    if (const auto running = m_making.constFind(id);
        running != m_making.cend() && *running == background)
        return;
    m_making.insert(id, background);
    m_pool.start([this, id, identity, background, image, frames] {
        auto profile = profileOf(image, frames, background);
        QMetaObject::invokeMethod(
            this,
            [this, id, identity, background, profile = std::move(profile)] {
                // A later call may have replaced the entry: after a request for one background and
                // then another, the first result leaves the second's entry in place, so repeats of
                // the second are still ignored.
                if (const auto running = m_making.constFind(id);
                    running != m_making.cend() && *running == background)
                    m_making.remove(id);
                Q_EMIT made(id, identity, background, profile);
            },
            Qt::QueuedConnection);
    });
}
