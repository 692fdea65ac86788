// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelFixtures.h"
#include "shell/MainWindow.h"
#include "TestRunner.h"

#include <QScreen>
#include <QTest>

// The first window on the screen the test runs on: the usual offscreen one,
// and again, as a CTest entry of its own, a 1600 × 1000 screen at a scale
// of 2 (the offscreen platform's configuration file and QT_SCALE_FACTOR).
class FirstWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsTheScreenItOpensOn()
    {
        FakeDialogs dialogs;
        MainWindow window(&dialogs);
        const QRect available = window.screen()->availableGeometry();
        const QSize size = window.size();
        QVERIFY2(size.width() <= available.width() * 0.9 &&
                     size.height() <= available.height() * 0.9,
                 qPrintable(QStringLiteral("%1×%2 on %3×%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(size.width() >= window.minimumSizeHint().width());
        QVERIFY(size.height() >= window.minimumSizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), size);
    }
};

TRIMLET_TEST(FirstWindowTest)
#include "FirstWindowTest.moc"
