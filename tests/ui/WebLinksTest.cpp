// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WebLinks.h"

#include "TestRunner.h"
#include "UrlCatcher.h"

#include <QTest>

// Checks the addresses built for the app's web pages and which addresses openExternal hands on to
// the desktop. The page tests compare against appPagesBaseURL instead of spelling out the host.
// The opening test runs each row with a UrlCatcher in the browser's place and compares what it
// kept.
class WebLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseIsHttpsUnderApps()
    {
        const QUrl base = appPagesBaseURL();
        QVERIFY(base.isValid());
        QCOMPARE(base.scheme(), QStringLiteral("https"));
        QVERIFY(!base.host().isEmpty());
        QCOMPARE(base.path(), QStringLiteral("/apps/"));
    }

    void pagesLieUnderTheBase()
    {
        const QString base = appPagesBaseURL().toString();
        QCOMPARE(helpPageURL().toString(), base + QStringLiteral("trimlet.html"));
        QCOMPARE(appPageURL(QStringLiteral("pixmend")).toString(),
                 base + QStringLiteral("pixmend.html"));
    }

    void openExternal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https page") << "https://www.example.com/apps/trimlet.html" << true;
        QTest::newRow("http page") << "http://www.example.com/apps/" << true;
        QTest::newRow("empty") << "" << false;
        // The space in the host makes QUrl reject the whole address.
        QTest::newRow("not an address") << "https://exa mple.com/ x" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("relative") << "trimlet.html" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("mail") << "mailto:someone@example.com" << false;
        QTest::newRow("other protocol") << "ftp://www.example.com/apps/" << false;
    }

    void openExternal()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // Made before the call and anew for each row, so its list holds this row's address alone.
        // It also catches file, mailto, javascript and ftp, so a wrongly opened one would show up.
        UrlCatcher catcher;
        ::openExternal(address);
        QCOMPARE(catcher.opened(), opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    }
};

TRIMLET_TEST(WebLinksTest)
#include "WebLinksTest.moc"
