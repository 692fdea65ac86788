// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationBusObject.h"

#include "filesystem/NativePath.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTest>

// Checks how file paths travel over the application bus object: the object path built from an
// application id, the file URIs that paths become and come back from, and the request an Open call
// raises. Two data-driven tests feed rows to the body of the same name, one for URIs that must
// survive the round trip and one for those that must give no path. The Open tests call the object
// directly and watch its requested signal with a spy.
class ApplicationBusObjectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathFollowsTheId()
    {
        QCOMPARE(ApplicationBusObject::pathFor(QStringLiteral("com.example.Trimlet")),
                 QStringLiteral("/com/example/Trimlet"));
    }

    // A path goes over the bus as a file URI and comes back byte for byte.
    void pathsSurviveTheirUri_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("uri");
        QTest::newRow("plain") << QByteArray("/home/u/a.png")
                               << QStringLiteral("file:///home/u/a.png");
        QTest::newRow("space, percent, hash, question")
            << QByteArray("/tmp/50% off #1?.png")
            << QStringLiteral("file:///tmp/50%25%20off%20%231%3F.png");
        QTest::newRow("UTF-8") << QByteArray("/tmp/\xc3\xa9t\xc3\xa9.png")
                               << QStringLiteral("file:///tmp/%C3%A9t%C3%A9.png");
        // The bytes 0xFF and 0xFE cannot occur in UTF-8, so a plain UTF-8 decoding would replace
        // them and the file name would be lost on the way.
        QTest::newRow("not UTF-8")
            << QByteArray("/tmp/\xff\xfe.png") << QStringLiteral("file:///tmp/%FF%FE.png");
    }

    void pathsSurviveTheirUri()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, uri);
        const QString path = NativePath::fromBytes(bytes);
        QCOMPARE(ApplicationBusObject::uriFor(path), uri);
        const std::optional<QString> back = ApplicationBusObject::pathOfUri(uri);
        QVERIFY(back);
        QCOMPARE(NativePath::toBytes(*back), bytes);
    }

    void otherUrisAreNoFiles_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("web") << QStringLiteral("https://www.example.com/a.png");
        QTest::newRow("other host") << QStringLiteral("file://elsewhere/a.png");
        QTest::newRow("relative") << QStringLiteral("a.png");
        QTest::newRow("empty") << QString();
    }

    void otherUrisAreNoFiles()
    {
        QFETCH(QString, uri);
        QCOMPARE(ApplicationBusObject::pathOfUri(uri), std::nullopt);
    }

    // No file name holds a NUL byte; a path that does would open another
    // file than the one it shows, so a request with one is refused whole.
    void pathWithANulIsRefused()
    {
        const QString uri = QStringLiteral("file:///tmp/real.png%00shown-name.jpg");
        QCOMPARE(ApplicationBusObject::pathOfUri(uri), std::nullopt);
        ApplicationBusObject object;
        QSignalSpy requested(&object, &ApplicationBusObject::requested);
        // The first URI would be fine by itself, so a count of zero shows that one bad path drops
        // the whole call.
        object.Open({QStringLiteral("file:///b.png"), uri}, {});
        QCOMPARE(requested.size(), 0);
    }

    // What the desktop sends: the files it can name, in order, and the
    // token to come forward with.
    void openAsksForTheFilesInOrder()
    {
        ApplicationBusObject object;
        QSignalSpy requested(&object, &ApplicationBusObject::requested);
        // The https entry is skipped without spoiling the rest, and the two files keep the order
        // they came in: /b.png, then /a.png, not sorted.
        object.Open({QStringLiteral("file:///b.png"), QStringLiteral("https://x.example/c.png"),
                     QStringLiteral("file://localhost/a.png")},
                    {{QStringLiteral("activation-token"), QStringLiteral("t-1")},
                     {QStringLiteral("desktop-startup-id"), QStringLiteral("id_TIME7")}});
        QCOMPARE(requested.size(), 1);
        const auto request = requested.at(0).at(0).value<LaunchRequest>();
        QCOMPARE(request.paths, (QStringList{QStringLiteral("/b.png"), QStringLiteral("/a.png")}));
        QCOMPARE(request.activationToken, QStringLiteral("t-1"));
        QCOMPARE(request.startupId, QStringLiteral("id_TIME7"));
    }
};

TRIMLET_TEST(ApplicationBusObjectTest)
#include "ApplicationBusObjectTest.moc"
