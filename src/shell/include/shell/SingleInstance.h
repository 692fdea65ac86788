// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/LaunchRequest.h"

#include <QObject>
#include <QString>

class InstanceSocket;

// Keeps the program to one window per user: the first launch becomes the
// primary instance, and every later one hands its request to it and ends.
// The desktop's own way is the application id as a name on the session bus;
// where there is no session bus, a local socket in the user's runtime
// folder stands in for it.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // This process shows the window and hears later launches.
        Primary,
        // The running instance took the request: this process is done.
        HandedOver,
        // Neither owns nor reached a running instance: show a window of
        // our own rather than none.
        Alone,
    };

    explicit SingleInstance(QString appId, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Without a session bus address libdbus starts a bus of its own for the
    // X display (autolaunch), which outlives the window, and which Qt's
    // platform would reach for too (accessibility, menus). Names the one
    // standard place instead, the user's bus in the runtime folder: where
    // it listens, libdbus would have chosen it anyway; where nothing does,
    // the opening fails at once and the socket serves. Called before the
    // QGuiApplication exists; what the window starts inherits the address.
    static void keepToTheUsersBus();

    // Claims the name, or hands request to whoever holds it. Two launches
    // at the same moment end with one primary: the bus (or the socket's
    // lock) gives the name to one of them only.
    Role claim(const LaunchRequest& request);

Q_SIGNALS:
    // A later launch's request, for the primary's window.
    void requested(const LaunchRequest& request);

private:
    enum class BusOutcome { Primary, HandedOver, Failed, Vanished, NoBus };
    BusOutcome claimOnBus(const LaunchRequest& request);

    QString m_appId;
    InstanceSocket* m_socket = nullptr;
};
