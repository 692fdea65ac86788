// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceSocket.h"

#include "filesystem/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A primary that holds the lock may still be on its way to listening.
constexpr int kConnectPatienceMs = 5000;
constexpr int kReplyTimeoutMs = 10000;
// More than any list of paths a command line can carry.
constexpr qint64 kMaxRequestBytes = 16 * 1024 * 1024;
constexpr char kAccepted = '\x01';

// The folder, made for this user alone, or checked to be only theirs: a
// folder someone else made or can enter is not used.
bool ownFolder(const QString& folder)
{
    const QByteArray path = NativePath::toBytes(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

bool fromOurUser(const QLocalSocket* peer)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(static_cast<int>(peer->socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                        &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

QString socketIn(const QString& folder)
{
    return folder + QStringLiteral("/socket");
}

} // namespace

InstanceSocket::InstanceSocket(const QString& appId, QObject* parent)
    : QObject(parent), m_folder(folderFor(appId))
{}

InstanceSocket::~InstanceSocket()
{
    if (m_server)
        m_server->close();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString InstanceSocket::folderFor(const QString& appId)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QLatin1Char('/') + appId;
    // Without a runtime folder the shared temporary one serves, in a folder
    // named for the user.
    return QDir::tempPath() + QLatin1Char('/') + appId + QLatin1Char('-') +
           QString::number(::getuid());
}

InstanceSocket::Outcome InstanceSocket::claim(const LaunchRequest& request)
{
    if (!ownFolder(m_folder))
        return Outcome::Failed;
    const QDeadlineTimer patience(kConnectPatienceMs);
    do {
        if (takeLock())
            return listen() ? Outcome::Listening : Outcome::Failed;
        if (handOver(request))
            return Outcome::HandedOver;
        QThread::msleep(50);
    } while (!patience.hasExpired());
    return Outcome::Failed;
}

bool InstanceSocket::takeLock()
{
    const QByteArray path = NativePath::toBytes(m_folder + QStringLiteral("/lock"));
    const int lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return false;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return false;
    }
    m_lock = lock;
    return true;
}

bool InstanceSocket::listen()
{
    // Holding the lock, any socket there is one a dead primary left.
    const QString name = socketIn(m_folder);
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection())
            serve(peer);
    });
    return true;
}

void InstanceSocket::serve(QLocalSocket* peer)
{
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    if (!fromOurUser(peer)) {
        peer->abort();
        return;
    }
    auto* stream = new QDataStream(peer);
    connect(peer, &QObject::destroyed, this, [stream] { delete stream; });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer, stream] {
        if (peer->bytesAvailable() > kMaxRequestBytes) {
            peer->abort();
            return;
        }
        stream->startTransaction();
        QList<QByteArray> paths;
        QString token;
        QString startupId;
        *stream >> paths >> token >> startupId;
        if (!stream->commitTransaction())
            return;
        LaunchRequest request{{}, token, startupId};
        for (const QByteArray& path : std::as_const(paths)) {
            // No file is named so: the path would open the file its first
            // part names and show another. The request is refused whole.
            if (path.contains('\0')) {
                peer->abort();
                return;
            }
            if (path.startsWith('/'))
                request.paths << NativePath::fromBytes(path);
        }
        Q_EMIT requested(request);
        peer->write(&kAccepted, 1);
        peer->disconnectFromServer();
    });
}

bool InstanceSocket::handOver(const LaunchRequest& request)
{
    QLocalSocket socket;
    socket.connectToServer(socketIn(m_folder));
    if (!socket.waitForConnected(1000))
        return false;
    QList<QByteArray> paths;
    for (const QString& path : request.paths)
        paths << NativePath::toBytes(path);
    QDataStream stream(&socket);
    stream << paths << request.activationToken << request.startupId;
    if (!socket.waitForBytesWritten(kReplyTimeoutMs))
        return false;
    char answer = 0;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kReplyTimeoutMs))
            return false;
    }
    return socket.read(&answer, 1) == 1 && answer == kAccepted;
}
