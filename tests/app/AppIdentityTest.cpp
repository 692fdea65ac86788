// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIdentity.h"

#include "TestRunner.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

class AppIdentityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idIsReverseDomainNameOnTheExampleDomain()
    {
        QVERIFY(QRegularExpression(QStringLiteral("^com\\.example\\.[A-Za-z][A-Za-z0-9]*$"))
                    .match(appId())
                    .hasMatch());
    }

    // Without an installed theme the built-in icon shows, at every size the
    // desktop asks for; null here would mean the resource or the SVG
    // support did not make it into the program.
    void builtInIconDrawsAtEverySize()
    {
        const QIcon icon = appIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 48, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) == 255);
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    void applyingNamesTheDesktopFileAndWindowIcon()
    {
        applyAppIdentity();
        QCOMPARE(QGuiApplication::desktopFileName(), appId());
        QVERIFY(!QGuiApplication::windowIcon().isNull());
    }
};

TRIMLET_TEST(AppIdentityTest)
#include "AppIdentityTest.moc"
