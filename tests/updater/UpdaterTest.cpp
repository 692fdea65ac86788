// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/Updater.h"

#include "FeedServer.h"
#include "TestRunner.h"
#include "updater/UpdateDialog.h"
#include "UrlCatcher.h"

#include <optional>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Checks the updater as a whole, with real fetching, parsing and dialog against a FeedServer on
// this machine. A check starts either from checkForUpdates() or from the updater's own timer, and
// ends in checkFinished, whose second argument is true when the user asked. That difference runs
// through the tests: a user's check opens the dialog at once and shows whatever comes of it, while
// a scheduled one opens it only for a new version. Tests start from optionsFor() and shorten the
// delays where the schedule itself is under test.
const QString kRunning = QStringLiteral("1.4.0");

// An updater against the test's server that checks only when asked.
Updater::Options optionsFor(const QUrl& feed)
{
    // The delays of an hour and a day are far longer than a test runs, so a check seen there was
    // asked for. The time-out of one second stays below the five seconds the tests wait, so a
    // silent server is reported in time.
    Updater::Options options;
    options.feed = feed;
    options.running = QVersionNumber::fromString(kRunning);
    options.firstCheckDelay = 1h;
    options.interval = 24h;
    options.timeout = 1s;
    return options;
}

} // namespace

// Each test makes its Updater as a local, so it is gone before cleanup() takes the server away.
class UpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test and every data row, so requested() starts empty and the
    // canned answers of one row cannot reach the next.
    void init()
    {
        server.emplace();
        QVERIFY(server->isListening());
    }

    void cleanup() { server.reset(); }

    void userCheckShowsItsResult_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("manner");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        const int atOnce = int(FeedServer::Manner::AtOnce);
        const int newVersion = int(UpdateDialog::State::NewVersion);
        const int upToDate = int(UpdateDialog::State::UpToDate);
        const int failed = int(UpdateDialog::State::Failed);
        const QString current = "Trimlet is up to date.";
        const QString cannotCheck = "Trimlet could not check for updates.";
        const QString unreadable = "The update information could not be read.";

        QTest::newRow("newer") << FeedServer::feed("1.5") << atOnce << newVersion
                               << "A new version of Trimlet is available."
                               << "Trimlet 1.5 is available — you have 1.4.0.";
        // 1.4 and the running 1.4.0 are the same version, since trailing zeros do not count. The
        // sentence names the running version as it is written there, 1.4.0, and not the 1.4 from
        // the feed.
        QTest::newRow("equal") << FeedServer::feed("1.4") << atOnce << upToDate << current
                               << "You have Trimlet 1.4.0.";
        QTest::newRow("older") << FeedServer::feed("1.3.9") << atOnce << upToDate << current
                               << "You have Trimlet 1.4.0.";
        // Broken JSON and a missing field lead to the same sentence; the user is not told which it
        // was.
        QTest::newRow("malformed JSON")
            << FeedServer::json("{\"version\": \"1.5\", \"downloadPage\": ") << atOnce << failed
            << cannotCheck << unreadable;
        QTest::newRow("missing field")
            << FeedServer::json("{\"downloadPage\": \"https://www.example.com/\"}") << atOnce
            << failed << cannotCheck << unreadable;
        QTest::newRow("over the cap")
            << FeedServer::response(200, QByteArray(UpdateFetcher::kMaxBodyBytes + 1, ' '))
            << atOnce << failed << cannotCheck
            << "The update information is larger than it may be.";
        // The status the server sent is passed on into the sentence.
        QTest::newRow("server error")
            << FeedServer::response(500, "oops") << atOnce << failed << cannotCheck
            << "The update server answered with an error (HTTP 500).";
        // The response is left empty because this manner never sends it.
        QTest::newRow("never answers")
            << QByteArray() << int(FeedServer::Manner::Never) << failed << cannotCheck
            << "The update server did not answer in time.";
        QTest::newRow("refused redirect")
            << FeedServer::redirect("http://www.example.com/feed.json") << atOnce << failed
            << cannotCheck << "The update server sent Trimlet to an address it does not trust.";
    }

    void userCheckShowsItsResult()
    {
        QFETCH(QByteArray, response);
        QFETCH(int, manner);
        QFETCH(int, state);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        server->answer("/feed.json", response, FeedServer::Manner(manner));
        Updater updater(optionsFor(server->url("/feed.json")));
        QSignalSpy finished(&updater, &Updater::checkFinished);

        // Returns while the check is still running: the server cannot answer until the test waits
        // below, so the dialog is first seen in its checking state.
        updater.checkForUpdates();
        // The check runs behind a window that blocks nothing.
        UpdateDialog* dialog = updater.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->state(), UpdateDialog::State::Checking);
        QVERIFY(dialog->cancelButton()->isVisible());

        QVERIFY(finished.wait(5000));
        // True marks a check that the user asked for.
        QCOMPARE(finished.first().at(1).toBool(), true);
        // The result goes into the window that is already open, not into a second one.
        QCOMPARE(updater.dialog(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(int(dialog->state()), state);
        QCOMPARE(dialog->headline(), headline);
        QCOMPARE(dialog->detail(), detail);
        QVERIFY(!dialog->cancelButton()->isVisible());
        QVERIFY(dialog->closeButton()->isVisible());
        QCOMPARE(server->requested(), QStringList{"/feed.json"});
    }

    void unreachableServerSaysSo()
    {
        Updater updater(optionsFor(FeedServer::closedAddress()));
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        QVERIFY(finished.wait(5000));
        QCOMPARE(updater.dialog()->detail(),
                 "The update server could not be reached. Check your network connection.");
    }

    // The page reaches the user only if it is https. In the other rows the new version is still
    // announced, but without a download button.
    void newVersionOffersItsPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << "https://www.example.com/apps/trimlet.html?from=1.4" << true;
        QTest::newRow("http") << "http://www.example.com/apps/trimlet.html" << false;
        QTest::newRow("file") << "file:///usr/bin/trimlet" << false;
    }

    void newVersionOffersItsPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, offered);
        // Markup, an entity and quotes have to pass through the JSON and the dialog unchanged.
        const QString notes = "<b>Faster</b> trims &amp; <a href=\"https://x.example/\">more</a>";
        server->answer("/feed.json", FeedServer::feed("2.0", page, notes));
        Updater updater(optionsFor(server->url("/feed.json")));
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        QVERIFY(finished.wait(5000));
        UpdateDialog* dialog = updater.dialog();
        QCOMPARE(dialog->state(), UpdateDialog::State::NewVersion);
        QCOMPARE(dialog->notes(), notes);
        QCOMPARE(dialog->downloadButton()->isVisible(), offered);

        // Has to be in place before the click, so that the address ends up in opened() for the
        // comparison below.
        UrlCatcher browser;
        if (offered)
            dialog->downloadButton()->click();
        // The address has to arrive whole, query included. Where no page is offered, nothing may
        // have been opened.
        QCOMPARE(browser.opened(), offered ? QList<QUrl>{QUrl(page)} : QList<QUrl>{});
    }

    void cancelStopsTheCheck()
    {
        server->answer("/feed.json", {}, FeedServer::Manner::Never);
        Updater updater(optionsFor(server->url("/feed.json")));
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        // The request has to be on its way before the click, or there would be no running check to
        // cancel.
        QTRY_COMPARE(server->requested().size(), 1);
        updater.dialog()->cancelButton()->click();
        QVERIFY(!updater.dialog()->isVisible());
        // The check ends with the click itself, before the event loop turns again. The dialog is
        // hidden but still there, which is why it can be asked below.
        QVERIFY(!updater.isChecking());
        // Past the time-out: nothing comes back.
        QTest::qWait(1200);
        QCOMPARE(finished.size(), 0);
        QVERIFY(!updater.dialog()->isVisible());
    }

    // A second request during a check joins the one that is running: one answer, one signal.
    void askingAgainWhileCheckingAsksOnce()
    {
        // The slow answer keeps the first check busy for a while.
        server->answer("/feed.json", FeedServer::feed("1.4"), FeedServer::Manner::Slowly);
        Updater updater(optionsFor(server->url("/feed.json")));
        QSignalSpy finished(&updater, &Updater::checkFinished);
        updater.checkForUpdates();
        updater.checkForUpdates();
        QVERIFY(finished.wait(5000));
        // Gives a second signal time to turn up before the counts are taken.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(server->requested().size(), 1);
    }

    // Started as it is made: the first check follows on its own, without
    // holding up whatever made the updater.
    void checksOnItsOwnSoonAfterStart()
    {
        server->answer("/feed.json", FeedServer::feed("1.4"));
        Updater::Options options = optionsFor(server->url("/feed.json"));
        options.firstCheckDelay = 200ms;
        Updater updater(options);
        QSignalSpy finished(&updater, &Updater::checkFinished);
        // Lets anything already due run. The first check is not due for 200 ms, so the server must
        // not have been asked yet.
        QCoreApplication::processEvents();
        QVERIFY(server->requested().isEmpty());
        QVERIFY(finished.wait(5000));
        // False marks a check started by the schedule.
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(server->requested().size(), 1);
        // Up to date on a schedule: nothing to say.
        QVERIFY(!updater.dialog());
    }

    void scheduledFailureIsSilentUserFailureIsNot()
    {
        server->answer("/feed.json", FeedServer::response(500, "oops"));
        Updater::Options options = optionsFor(server->url("/feed.json"));
        options.firstCheckDelay = 0ms;
        Updater updater(options);
        // The spy misses nothing, even with a delay of 0 ms: the timer can fire only once the
        // event loop runs, which is in wait().
        QSignalSpy finished(&updater, &Updater::checkFinished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().at(1).toBool(), false);
        // The dialog is not just hidden; none has been made.
        QVERIFY(!updater.dialog());

        updater.checkForUpdates();
        QVERIFY(finished.wait(5000));
        // The second signal's second argument. The interval is still a day, so this signal belongs
        // to the check just asked for.
        QCOMPARE(finished.at(1).at(1).toBool(), true);
        QVERIFY(updater.dialog()->isVisible());
        QCOMPARE(updater.dialog()->state(), UpdateDialog::State::Failed);
        QCOMPARE(updater.dialog()->detail(),
                 "The update server answered with an error (HTTP 500).");
    }

    // Once a new version has been shown, the schedule stays quiet for as long as this updater
    // lives, even after the user closes the window.
    void scheduledNewVersionIsToldOncePerRun()
    {
        server->answer("/feed.json", FeedServer::feed("1.5"));
        Updater::Options options = optionsFor(server->url("/feed.json"));
        options.firstCheckDelay = 0ms;
        options.interval = 100ms;
        Updater updater(options);
        QSignalSpy finished(&updater, &Updater::checkFinished);
        QVERIFY(finished.wait(5000));
        QVERIFY(updater.dialog());
        QVERIFY(updater.dialog()->isVisible());
        QCOMPARE(updater.dialog()->state(), UpdateDialog::State::NewVersion);
        updater.dialog()->closeButton()->click();

        // Several more days go by: the user is not told again.
        QTest::qWait(500);
        QVERIFY(!updater.dialog()->isVisible());
        // About five intervals of 100 ms have passed and the count is still 1, so the schedule has
        // stopped asking the server, not merely stopped showing the answer.
        QCOMPARE(server->requested().size(), 1);

        // Asking still answers.
        updater.checkForUpdates();
        // With the schedule quiet, this signal can only come from the user's check.
        QVERIFY(finished.wait(5000));
        QVERIFY(updater.dialog()->isVisible());
        QCOMPARE(updater.dialog()->state(), UpdateDialog::State::NewVersion);
    }

    // A failed check does not end the schedule; only a version that has been told does.
    void scheduledChecksRepeatWhileThereIsNothingToTell()
    {
        server->answer("/feed.json", FeedServer::response(503, "busy"));
        Updater::Options options = optionsFor(server->url("/feed.json"));
        options.firstCheckDelay = 0ms;
        options.interval = 100ms;
        Updater updater(options);
        // Due at about 0, 100 and 200 ms. The count is a lower bound because more requests may
        // arrive between two looks at it.
        QTRY_VERIFY(server->requested().size() >= 3);
        QVERIFY(!updater.dialog());
    }

private:
    // A QObject can be neither copied nor assigned, so a fresh server for each test is built in
    // place by emplace() and destroyed by reset().
    std::optional<FeedServer> server;
};

TRIMLET_TEST(UpdaterTest)
#include "UpdaterTest.moc"
