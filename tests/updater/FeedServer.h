// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A plain HTTP server on 127.0.0.1 that answers each path with a canned
// response, so the updater can be tested without leaving the machine.
class FeedServer : public QObject
{
    Q_OBJECT

public:
    // How a path is answered.
    enum class Manner {
        AtOnce, // the whole response, then the connection closes
        Never,  // the request is read and never answered
        Slowly, // the response a byte at a time, a little apart
    };

    FeedServer();
    ~FeedServer() override;

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString& path) const;

    void answer(const QString& path, const QByteArray& response, Manner manner = Manner::AtOnce);
    // The paths asked for so far, in order.
    const QStringList& requested() const { return m_requested; }

    // A complete HTTP/1.1 response; the body's length is declared unless
    // declareLength is false, when the end of the connection ends it.
    static QByteArray response(int status, const QByteArray& body,
                               const QList<QByteArray>& headers = {}, bool declareLength = true);
    static QByteArray json(const QByteArray& body) { return response(200, body); }
    static QByteArray redirect(const QString& location);
    // A feed offering version with an https download page and notes.
    static QByteArray feed(const QString& version, const QString& page = {},
                           const QString& notes = {});

    // A loopback address on which nothing listens.
    static QUrl closedAddress();

private:
    struct Answer
    {
        QByteArray response;
        Manner manner = Manner::AtOnce;
    };

    void accept();
    void readRequest(QTcpSocket* socket);
    void drip(QTcpSocket* socket, QByteArray rest);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QStringList m_requested;
    QList<QPointer<QTcpSocket>> m_sockets;
};
