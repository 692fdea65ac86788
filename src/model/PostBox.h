// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <utility>

// Where workers post what they found for an object on the main thread: to
// the object while it lives, to nobody once it has closed the box, which it
// does first thing in its destructor. Calls posted before that are dropped
// with the object's other pending events. Shared by shared_ptr; thread-safe.
class PostBox
{
public:
    explicit PostBox(QObject* receiver) : m_receiver(receiver) {}

    // Runs call on the receiver's thread, unless the box is closed by then.
    template <typename Call> void post(Call&& call)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(m_receiver, std::forward<Call>(call), Qt::QueuedConnection);
    }

    void close()
    {
        const QMutexLocker lock(&m_mutex);
        m_receiver = nullptr;
    }

private:
    QMutex m_mutex;
    QObject* m_receiver;
};
