// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdaterController.h"

#include "FeedServer.h"
#include "ModelFixtures.h"
#include "shell/Launch.h"
#include "shell/MainWindow.h"
#include "TestRunner.h"

#include <array>
#include <latch>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The one instance must not reach for the real feed from a test.
void keepTheUpdaterAtHome()
{
    Updater::Options options = UpdaterController::defaultOptions();
    options.feed = FeedServer::closedAddress();
    options.firstCheckDelay = 1h;
    UpdaterController::setOptionsForFirstUse(options);
}

} // namespace

// Each class makes the one instance itself, so each runs in a process of its
// own (CTest runs them so).
class UpdaterControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsKeepTheSafetyLimits()
    {
        const Updater::Options options = UpdaterController::defaultOptions();
        QVERIFY(options.feed.isValid());
        QCOMPARE(options.feed.scheme(), QStringLiteral("https"));
        QVERIFY(!options.feed.host().isEmpty());
        QCOMPARE(options.running, QVersionNumber::fromString(QStringLiteral(TRIMLET_VERSION)));
        QCOMPARE(options.timeout, 15s);
        QCOMPARE(options.interval, 24h);
        QVERIFY(options.firstCheckDelay > 0s && options.firstCheckDelay <= 30s);
    }

    void firstUseFromTwoThreadsMakesOne()
    {
        if (UpdaterController::existing())
            QSKIP("The instance exists already; run this class on its own.");
        keepTheUpdaterAtHome();
        std::latch go(3);
        std::array<UpdaterController*, 2> seen{};
        std::array<std::thread, 2> threads;
        for (std::size_t i = 0; i < threads.size(); ++i)
            threads[i] = std::thread([&, i] {
                go.arrive_and_wait();
                seen[i] = &UpdaterController::shared();
            });
        go.arrive_and_wait();
        for (std::thread& thread : threads)
            thread.join();
        QVERIFY(seen[0]);
        QCOMPARE(seen[0], seen[1]);
        QCOMPARE(&UpdaterController::shared(), seen[0]);
        QCOMPARE(UpdaterController::existing(), seen[0]);
        // Made on another thread, it still runs on the application's.
        QCOMPARE(seen[0]->controller().thread(), QApplication::instance()->thread());
        QSignalSpy finished(&seen[0]->controller(), &Updater::checkFinished);
        seen[0]->controller().checkForUpdates();
        QVERIFY(finished.wait(5000));
    }
};

class LaunchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchMakesTheUpdaterBeforeAnyMenu()
    {
        if (UpdaterController::existing())
            QSKIP("The instance exists already; run this class on its own.");
        keepTheUpdaterAtHome();
        MainWindow window;
        launch(window);
        QVERIFY(window.isVisible());
        UpdaterController* made = UpdaterController::existing();
        QVERIFY(made);
        for (QMenu* menu : window.findChildren<QMenu*>())
            QVERIFY(!menu->isVisible());

        // The menu item uses that same updater for a check the user sees.
        Updater& updater = made->controller();
        QSignalSpy finished(&updater, &Updater::checkFinished);
        window.checkForUpdatesAction()->trigger();
        QCOMPARE(&UpdaterController::shared(), made);
        QVERIFY(updater.dialog());
        QVERIFY(updater.dialog()->isVisible());
        QCOMPARE(updater.dialog()->parentWidget(), &window);
        QVERIFY(finished.wait(5000));
        QCOMPARE(updater.dialog()->state(), UpdateDialog::State::Failed);
    }
};

// A build may leave the updater or the More Apps menu out; the window then
// offers nothing of it, and launching starts no updater.
class LeftOutPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menusShowOnlyWhatIsBuiltIn_data()
    {
        QTest::addColumn<bool>("updater");
        QTest::addColumn<bool>("moreApps");
        QTest::newRow("no updater") << false << true;
        QTest::newRow("no More Apps") << true << false;
        QTest::newRow("neither") << false << false;
    }

    void menusShowOnlyWhatIsBuiltIn()
    {
        QFETCH(bool, updater);
        QFETCH(bool, moreApps);
        FakeDialogs dialogs;
        MainWindow window(&dialogs, Features{.updater = updater, .moreApps = moreApps});
        QStringList help;
        for (const QAction* action : window.helpMenu()->actions())
            if (!action->isSeparator())
                help << action->text();
        QCOMPARE(help.contains(QStringLiteral("Check for Updates…")), updater);
        QCOMPARE(window.checkForUpdatesAction() != nullptr, updater);
        QCOMPARE(window.moreAppsMenu() != nullptr, moreApps);
        QStringList top;
        for (const QAction* action : window.menuBar()->actions())
            top << action->text();
        QCOMPARE(top.contains(QStringLiteral("&More Apps")), moreApps);
        QCOMPARE(top.last(), QStringLiteral("&Help"));
    }

    void launchWithoutTheUpdaterMakesNone()
    {
        if (UpdaterController::existing())
            QSKIP("The instance exists already; run this class on its own.");
        FakeDialogs dialogs;
        MainWindow window(&dialogs, Features{.updater = false, .moreApps = true});
        launch(window);
        QVERIFY(window.isVisible());
        QVERIFY(!UpdaterController::existing());
    }
};

TRIMLET_TEST(UpdaterControllerTest)
TRIMLET_TEST(LaunchTest)
TRIMLET_TEST(LeftOutPartsTest)
#include "UpdaterControllerTest.moc"
