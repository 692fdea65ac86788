// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceSocket.h"

#include "TestRunner.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The socket's own end of a hand-over, as another program of the same user
// may speak to it.
class InstanceSocketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void cleanupTestCase() { qputenv("XDG_RUNTIME_DIR", saved); }

    // A path with a NUL byte would open the file named by its first part
    // and show another; the request that holds one is refused whole.
    void handedOverPaths_data()
    {
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << QList<QByteArray>{"/tmp/a.png", "/tmp/b.png"} << true;
        QTest::newRow("NUL in a path")
            << QList<QByteArray>{"/tmp/a.png", QByteArray("/tmp/real.png\0shown-name.jpg", 28)}
            << false;
    }

    void handedOverPaths()
    {
        QFETCH(QList<QByteArray>, paths);
        QFETCH(bool, accepted);
        const QString appId = QStringLiteral("com.example.SocketTest");
        InstanceSocket primary(appId);
        QSignalSpy requested(&primary, &InstanceSocket::requested);
        QCOMPARE(primary.claim({}), InstanceSocket::Outcome::Listening);

        QLocalSocket peer;
        peer.connectToServer(InstanceSocket::folderFor(appId) + QStringLiteral("/socket"));
        QVERIFY(peer.state() != QLocalSocket::UnconnectedState);
        QDataStream stream(&peer);
        stream << paths << QStringLiteral("token") << QStringLiteral("id_TIME1");
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(peer.readAll(), accepted ? QByteArray("\x01") : QByteArray());
        QCOMPARE(requested.size(), accepted ? 1 : 0);
        if (!accepted)
            return;
        const auto request = requested.at(0).at(0).value<LaunchRequest>();
        QCOMPARE(request.paths,
                 (QStringList{QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")}));
        QCOMPARE(request.activationToken, QStringLiteral("token"));
        QCOMPARE(request.startupId, QStringLiteral("id_TIME1"));
    }

private:
    QTemporaryDir runtime;
    QByteArray saved;
};

TRIMLET_TEST(InstanceSocketTest)
#include "InstanceSocketTest.moc"
