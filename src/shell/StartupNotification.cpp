// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupNotification.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

// The pieces a startup-notification message is sent in.
constexpr qsizetype kPieceBytes = 20;

// The time of the user's action that made the launch: launchers end the id
// with "_TIME" and the X server time.
xcb_timestamp_t launchTime(const QByteArray& startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    bool isNumber = false;
    const uint time = at < 0 ? 0 : startupId.mid(at + 5).toUInt(&isNumber);
    return isNumber ? time : XCB_CURRENT_TIME;
}

// A value in a startup-notification message: quoted, with a backslash
// before a quote or a backslash, where it holds a space or either of them.
QByteArray messageValue(const QByteArray& value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t root,
                const xcb_client_message_event_t& event, uint32_t mask)
{
    xcb_send_event(connection, 0, root, mask, reinterpret_cast<const char*>(&event));
}

} // namespace

void finishStartup(QWindow& window, const QString& startupId)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || startupId.isEmpty())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto ours = static_cast<xcb_window_t>(window.winId());
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, ours), nullptr);
    if (!tree)
        return;
    const xcb_window_t root = tree->root;
    std::free(tree);
    const QByteArray id = startupId.toUtf8();

    // The window manager reads the launch the window belongs to from it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, ours,
                        x11Atom(connection, "_NET_STARTUP_ID"), x11Atom(connection, "UTF8_STRING"),
                        8, static_cast<uint32_t>(id.size()), id.constData());
    const xcb_timestamp_t time = launchTime(id);
    if (time != XCB_CURRENT_TIME) {
        xcb_client_message_event_t activate = {};
        activate.response_type = XCB_CLIENT_MESSAGE;
        activate.format = 32;
        activate.window = ours;
        activate.type = x11Atom(connection, "_NET_ACTIVE_WINDOW");
        activate.data.data32[0] = 1; // asked by an application
        activate.data.data32[1] = time;
        sendToRoot(connection, root, activate,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    }

    // The message ends with a NUL byte; the first piece has a type of its
    // own, so that a listener knows where a message starts.
    QByteArray message = "remove: ID=" + messageValue(id);
    message.append('\0');
    xcb_client_message_event_t piece = {};
    piece.response_type = XCB_CLIENT_MESSAGE;
    piece.format = 8;
    piece.window = ours;
    const xcb_atom_t begin = x11Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = x11Atom(connection, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < message.size(); at += kPieceBytes) {
        piece.type = at == 0 ? begin : more;
        std::memset(piece.data.data8, 0, sizeof piece.data.data8);
        std::memcpy(piece.data.data8, message.constData() + at,
                    static_cast<size_t>(std::min(kPieceBytes, message.size() - at)));
        sendToRoot(connection, root, piece, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    xcb_flush(connection);
}

uint32_t x11Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}
