// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/LaunchRequest.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The stand-in for the session bus: a lock and a local socket in a folder
// of the user's own (mode 0700, in the runtime folder). Whoever holds the
// lock listens; the others connect and hand over. The kernel drops the lock
// with its process, so a socket left by one that died is known as stale and
// replaced.
class InstanceSocket : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Listening, HandedOver, Failed };

    explicit InstanceSocket(const QString& appId, QObject* parent = nullptr);
    ~InstanceSocket() override;

    Outcome claim(const LaunchRequest& request);

    // The folder the lock and socket are in, for the user running this.
    static QString folderFor(const QString& appId);

Q_SIGNALS:
    void requested(const LaunchRequest& request);

private:
    bool takeLock();
    bool listen();
    bool handOver(const LaunchRequest& request);
    void serve(QLocalSocket* peer);

    QString m_folder;
    int m_lock = -1;
    QLocalServer* m_server = nullptr;
};
