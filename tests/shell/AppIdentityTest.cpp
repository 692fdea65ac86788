// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppIdentity.h"

#include "TestRunner.h"

#include <QFile>
#include <QFileInfo>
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

    // The desktop finds a window's entry by its file name (the Wayland app
    // id Qt sends) and, on X11, by the window's class, which Qt takes from
    // the application name.
    void desktopEntryPairsWithTheWindow()
    {
        QFile entry(QStringLiteral(TRIMLET_DESKTOP_FILE));
        QCOMPARE(QFileInfo(entry).fileName(), appId() + QStringLiteral(".desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList classes;
        while (!entry.atEnd()) {
            const QString line = QString::fromUtf8(entry.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("StartupWMClass=")))
                classes << line.section(QLatin1Char('='), 1);
        }
        QCOMPARE(classes, QStringList{appName()});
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
