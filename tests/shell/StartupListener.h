// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <xcb/xcb.h>

// An X server of the test's own (Xvfb) and a client on it that hears what
// clients tell the desktop on the root window: the startup-notification
// messages, put back together from their 20-byte pieces, and the requests
// to bring a window to the front, with their times.
class StartupListener
{
public:
    StartupListener();
    ~StartupListener();
    StartupListener(const StartupListener&) = delete;
    StartupListener& operator=(const StartupListener&) = delete;

    // Why there is no server to listen on, or empty.
    QString problem() const { return m_problem; }
    // The server's name for DISPLAY.
    QString display() const { return m_display; }

    // Whether message arrives, whole, within ms.
    bool waitForMessage(const QByteArray& message, int ms);
    // Whether a request to come to the front with this time arrives within ms.
    bool waitForActivation(quint32 time, int ms);

private:
    void start();
    void listen();
    void take(const xcb_client_message_event_t& event);
    void read();
    bool waitUntil(const std::function<bool()>& heard, int ms);

    QProcess m_server;
    QString m_problem;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_begin = XCB_ATOM_NONE;
    xcb_atom_t m_more = XCB_ATOM_NONE;
    xcb_atom_t m_activate = XCB_ATOM_NONE;
    QHash<xcb_window_t, QByteArray> m_partial;
    QList<QByteArray> m_messages;
    QList<quint32> m_activations;
};
