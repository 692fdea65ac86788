// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeedServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

// Plays a small HTTP server on the loopback address that gives prepared answers. A test registers
// a response for a path with answer() and points its client at url(). accept() hooks up each
// connection, and readRequest() gathers a request, records its path and sends the answer at once,
// never, or byte by byte through drip(). It all runs on signals and timers, so the event loop has
// to turn for a client to be served.
FeedServer::FeedServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FeedServer::accept);
    m_server.listen(QHostAddress::LocalHost);
}

// Disconnected sockets delete themselves, which leaves their QPointer null. The others are cut off
// without waiting for unsent data.
FeedServer::~FeedServer()
{
    for (const QPointer<QTcpSocket>& socket : m_sockets)
        if (socket)
            socket->abort();
}

QUrl FeedServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void FeedServer::answer(const QString& path, const QByteArray& response, Manner manner)
{
    m_answers.insert(path, {response, manner});
}

// Without a length the client can only tell the body's end by the connection closing; readRequest
// looks for that header line and hangs up.
QByteArray FeedServer::response(int status, const QByteArray& body,
                                const QList<QByteArray>& headers, bool declareLength)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    if (declareLength)
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    else
        text += "Connection: close\r\n";
    for (const QByteArray& header : headers)
        text += header + "\r\n";
    return text + "\r\n" + body;
}

QByteArray FeedServer::redirect(const QString& location)
{
    return response(302, {}, {"Location: " + location.toUtf8()});
}

QByteArray FeedServer::feed(const QString& version, const QString& page, const QString& notes)
{
    QJsonObject object{{"version", version}};
    object.insert("downloadPage", page.isEmpty()
                                      ? QStringLiteral("https://www.example.com/apps/trimlet.html")
                                      : page);
    if (!notes.isEmpty())
        object.insert("notes", notes);
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QUrl FeedServer::closedAddress()
{
    // Listening briefly yields a free port; once closed, connecting to it is refused unless
    // something else takes it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port));
}

void FeedServer::accept()
{
    // One signal may stand for several waiting connections.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_sockets << socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Requests have no body here; the connection stays open for the next one
// unless the response ends with it.
void FeedServer::readRequest(QTcpSocket* socket)
{
    // A request can arrive in pieces, so the unfinished part waits in a property of its socket.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("request", request.mid(end + 4));
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    m_requested << path;
    const Answer answer = m_answers.value(path, {response(404, "no such feed"), Manner::AtOnce});
    switch (answer.manner) {
    case Manner::AtOnce:
        socket->write(answer.response);
        if (answer.response.contains("\r\nConnection: close\r\n"))
            socket->disconnectFromHost();
        break;
    case Manner::Never:
        break;
    case Manner::Slowly:
        drip(socket, answer.response);
        break;
    }
}

// Sends one byte every 50 ms, so 100 bytes take about five seconds. The socket is the timer's
// context, so no call comes after its deletion.
void FeedServer::drip(QTcpSocket* socket, QByteArray rest)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    QTimer::singleShot(50, socket, [this, socket, rest] { drip(socket, rest.mid(1)); });
}
