// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelFixtures.h"
#include "shell/MainWindow.h"
#include "TestRunner.h"
#include "ui/ContentView.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// The first window on the screen the test runs on: the usual offscreen one,
// and again, as a CTest entry of its own, a 1600 × 1000 screen at a scale
// of 2 (the offscreen platform's configuration file and QT_SCALE_FACTOR).
class FirstWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sizes in the units the scale leaves: a 1600 × 1000 screen at 2 is
    // 800 × 500.
    void firstSize_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1600 × 1000 at 2") << QSize(800, 500) << QSize(720, 450);
        QTest::newRow("a laptop") << QSize(1366, 740) << QSize(820, 570);
        QTest::newRow("a large screen") << QSize(2560, 1400) << QSize(1536, 840);
        QTest::newRow("smaller than the minimum") << QSize(500, 380) << QSize(500, 420);
    }

    void firstSize()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(MainWindow::firstSize(QSize(720, 570), QSize(500, 420), available), expected);
    }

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

    // With an image open every control shows: the window can still be made
    // as small as the screen allows.
    void fitsWithAnImageOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(ModelFixtures::writeFramed(path, {40, 30}, {5, 5, 20, 10}));
        FakeDialogs dialogs;
        MainWindow window(&dialogs);
        QVERIFY(ModelFixtures::open(*window.contentView()->model(), {path}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize available = window.screen()->availableGeometry().size();
        const QSize minimum = window.minimumSizeHint();
        QVERIFY2(minimum.width() <= available.width() * 0.9 &&
                     minimum.height() <= available.height() * 0.9,
                 qPrintable(QStringLiteral("at least %1×%2 on %3×%4")
                                .arg(minimum.width())
                                .arg(minimum.height())
                                .arg(available.width())
                                .arg(available.height())));
    }
};

TRIMLET_TEST(FirstWindowTest)
#include "FirstWindowTest.moc"
