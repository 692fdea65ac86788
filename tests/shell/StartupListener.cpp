// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupListener.h"

#include "StartupNotification.h"

#include <cstdlib>
#include <cstring>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

// Runs a private Xvfb server and collects the client messages that reach its root window. The
// constructor starts the server and, only if that left no problem, connects and selects events.
// Nothing is read in the background: each wait drains the connection through read(), which passes
// client messages to take(), and then searches the lists filled there.
StartupListener::StartupListener()
{
    start();
    if (m_problem.isEmpty())
        listen();
}

StartupListener::~StartupListener()
{
    // Still null when start() failed. A connection that failed in listen() is not null and must be
    // released too.
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

void StartupListener::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_problem = QStringLiteral("Xvfb is not installed (package xvfb).");
        return;
    }
    // The server picks a free display and names it on standard output.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24")});
    QByteArray number;
    // Output may come in parts, so reading goes on to the newline. The 20 seconds apply to each
    // wait, not to the whole loop.
    while (!number.contains('\n') && m_server.waitForReadyRead(20000))
        number += m_server.readAllStandardOutput();
    if (!number.contains('\n')) {
        m_problem = QStringLiteral("Xvfb did not start.");
        return;
    }
    // "99\n" becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

void StartupListener::listen()
{
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        m_problem = QStringLiteral("No connection to the X server at %1.").arg(m_display);
        return;
    }
    m_begin = x11Atom(m_connection, "_NET_STARTUP_INFO_BEGIN");
    m_more = x11Atom(m_connection, "_NET_STARTUP_INFO");
    m_activate = x11Atom(m_connection, "_NET_ACTIVE_WINDOW");
    // Startup messages go to the root with the property-change mask, and
    // requests to the window manager with the substructure masks.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    // Waiting for a reply makes sure the server has handled the event mask before the constructor
    // returns, so later messages are not missed.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void StartupListener::take(const xcb_client_message_event_t& event)
{
    if (event.type == m_activate && event.format == 32) {
        m_activations << event.data.data32[1];
        return;
    }
    if ((event.type != m_begin && event.type != m_more) || event.format != 8)
        return;
    // Keyed by window, so that interleaved messages from different senders stay apart.
    QByteArray& message = m_partial[event.window];
    if (event.type == m_begin)
        message.clear();
    const char* piece = reinterpret_cast<const char*>(event.data.data8);
    // A full piece has no NUL, hence the bound. A 45-byte message comes as 20, 20 and 5; one of 40
    // needs a third, empty piece to end it.
    const auto length = static_cast<qsizetype>(strnlen(piece, sizeof event.data.data8));
    message.append(piece, length);
    // A NUL byte ends the message.
    if (length < qsizetype(sizeof event.data.data8)) {
        // Must precede the removal, which invalidates the reference.
        m_messages << message;
        m_partial.remove(event.window);
    }
}

void StartupListener::read()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by clients: 0xa1 masks to 0x21, a client message.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
            take(*reinterpret_cast<const xcb_client_message_event_t*>(event));
        std::free(event);
    }
}

bool StartupListener::waitUntil(const std::function<bool()>& heard, int ms)
{
    const QDeadlineTimer patience(ms);
    // Checks at least once, even when ms is 0.
    do {
        read();
        if (heard())
            return true;
        QThread::msleep(20);
    } while (!patience.hasExpired());
    return false;
}

bool StartupListener::waitForMessage(const QByteArray& message, int ms)
{
    // Messages are never removed, so one heard before the call counts as well.
    return waitUntil([&] { return m_messages.contains(message); }, ms);
}

bool StartupListener::waitForActivation(quint32 time, int ms)
{
    return waitUntil([&] { return m_activations.contains(time); }, ms);
}
