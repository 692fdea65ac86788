// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdateFetcher.h"

#include "FeedServer.h"
#include "TestRunner.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Checks the fetcher that downloads the feed: which addresses and redirects it accepts, how each
// kind of answer is reported, and that it stops on time or when told to. The address rules are
// tested as plain functions, while most other tests run a real fetch against a FeedServer on this
// machine. A fetch goes out through fetch() and comes back through a single finished signal
// carrying a FetchResult, which fetchOnce() waits for. Since both ends live on the same event
// loop, the server can answer only while a test is waiting.
constexpr QByteArrayView kFeed =
    "{\"version\": \"1.0\", \"downloadPage\": \"https://www.example.com/\"}";

// Runs one fetch to its end.
FetchResult fetchOnce(UpdateFetcher& fetcher, const QUrl& url)
{
    // The spy has to exist before the fetch starts, or it could miss the signal.
    QSignalSpy finished(&fetcher, &UpdateFetcher::finished);
    fetcher.fetch(url);
    if (!finished.wait(10'000) || finished.size() != 1)
        return {FetchFailure::None, -1, "no single answer"};
    return finished.first().first().value<FetchResult>();
}

} // namespace

class UpdateFetcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Over https any host will do; over http only this machine, by address or as localhost.
    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.example.com/apps/trimlet/update.json" << true;
        QTest::newRow("https with port") << "https://www.example.com:8443/feed" << true;
        QTest::newRow("https loopback") << "https://127.0.0.1/feed" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/feed" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080/feed" << true;
        QTest::newRow("http localhost") << "http://localhost/feed" << true;
        QTest::newRow("http elsewhere") << "http://www.example.com/feed" << false;
        // A private network is still another machine, so plain http to it is refused.
        QTest::newRow("http private network") << "http://10.0.0.1/feed" << false;
        QTest::newRow("http any address") << "http://0.0.0.0/feed" << false;
        QTest::newRow("http loopback-like name") << "http://127.0.0.1.example.com/feed" << false;
        QTest::newRow("http localhost-like name") << "http://localhost.example.com/feed" << false;
        QTest::newRow("https without host") << "https:///feed" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://www.example.com/feed" << false;
        QTest::newRow("relative") << "/feed" << false;
        QTest::newRow("empty") << "" << false;
    }

    void allowedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedFeedAddress(QUrl(address)), allowed);
    }

    void allowedRedirects_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https to https elsewhere") << "https://www.example.com/feed"
                                                  << "https://cdn.example.net/feed" << true;
        QTest::newRow("loopback to loopback") << "http://127.0.0.1:1/a"
                                              << "http://localhost:2/b" << true;
        QTest::newRow("loopback to https") << "http://127.0.0.1/a"
                                           << "https://www.example.com/" << true;
        // Down from https, even to this machine.
        QTest::newRow("https to loopback http") << "https://www.example.com/feed"
                                                << "http://127.0.0.1/feed" << false;
        QTest::newRow("https to http") << "https://www.example.com/feed"
                                       << "http://www.example.com/feed" << false;
        QTest::newRow("loopback to http elsewhere") << "http://127.0.0.1/a"
                                                    << "http://www.example.com/" << false;
        QTest::newRow("to a file") << "https://www.example.com/feed"
                                   << "file:///etc/passwd" << false;
    }

    void allowedRedirects()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedRedirect(QUrl(from), QUrl(to)), allowed);
    }

    // A status of 0 means that the row does not check it. The body is expected to be empty for
    // every failure, even where the server did send one, as with the "gone" of the 404. The last
    // column lists the paths the server should see, which shows whether a redirect was followed.
    void fetch_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("requested");
        const int ok = int(FetchFailure::None);
        const QByteArray feed = kFeed.toByteArray();
        // Together these pin the limit to the byte: kMaxBodyBytes is accepted, one more is
        // refused.
        const QByteArray atCap(UpdateFetcher::kMaxBodyBytes, ' ');
        const QByteArray overCap(UpdateFetcher::kMaxBodyBytes + 1, ' ');
        const QStringList once{"/feed"};
        const QStringList followed{"/feed", "/target"};

        QTest::newRow("feed") << FeedServer::json(feed) << ok << 200 << feed << once;
        QTest::newRow("empty body")
            << FeedServer::response(200, {}) << ok << 200 << QByteArray() << once;
        QTest::newRow("at the cap")
            << FeedServer::response(200, atCap) << ok << 200 << atCap << once;
        // With no declared length the fetcher has to count what arrives, so the limit is tested
        // this way as well.
        QTest::newRow("at the cap, length undeclared")
            << FeedServer::response(200, atCap, {}, false) << ok << 200 << atCap << once;
        QTest::newRow("over the cap") << FeedServer::response(200, overCap)
                                      << int(FetchFailure::TooLarge) << 0 << QByteArray() << once;
        QTest::newRow("over the cap, length undeclared")
            << FeedServer::response(200, overCap + overCap, {}, false)
            << int(FetchFailure::TooLarge) << 0 << QByteArray() << once;
        // Here 8 << 20 is 8,388,608 bytes, a body that keeps coming well after the limit has been
        // passed.
        QTest::newRow("far over the cap, length undeclared")
            << FeedServer::response(200, QByteArray(8 << 20, ' '), {}, false)
            << int(FetchFailure::TooLarge) << 0 << QByteArray() << once;
        // The declared million is enough for a refusal, though the body itself is short.
        // declareLength is false so that the response does not also state the real length.
        QTest::newRow("declared over the cap, short body")
            << FeedServer::response(200, feed, {"Content-Length: 1000000"}, false)
            << int(FetchFailure::TooLarge) << 0 << QByteArray() << once;
        QTest::newRow("not found") << FeedServer::response(404, "gone")
                                   << int(FetchFailure::ServerError) << 404 << QByteArray() << once;
        QTest::newRow("server failure")
            << FeedServer::response(503, "busy") << int(FetchFailure::ServerError) << 503
            << QByteArray() << once;
        // Any success status will do, not just 200; an empty body is left for the parser to
        // refuse.
        QTest::newRow("no content")
            << FeedServer::response(204, {}) << ok << 204 << QByteArray() << once;
        QTest::newRow("redirect on this machine")
            << FeedServer::redirect("/target") << ok << 200 << feed << followed;
        // The path list holds just the first request: the target is refused before it is asked.
        QTest::newRow("redirect to http elsewhere")
            << FeedServer::redirect("http://www.example.com/feed")
            << int(FetchFailure::RedirectRefused) << 0 << QByteArray() << once;
        QTest::newRow("redirect to a private network")
            << FeedServer::redirect("http://10.0.0.1/feed") << int(FetchFailure::RedirectRefused)
            << 0 << QByteArray() << once;
        QTest::newRow("redirect to a file")
            << FeedServer::redirect("file:///etc/passwd") << int(FetchFailure::RedirectRefused) << 0
            << QByteArray() << once;
        // Six requests are the first one plus five redirects followed. The sixth redirect, sent by
        // the third /loop, is refused.
        QTest::newRow("redirect in a circle")
            << FeedServer::redirect("/loop") << int(FetchFailure::RedirectRefused) << 0
            << QByteArray() << QStringList{"/feed", "/loop", "/feed", "/loop", "/feed", "/loop"};
    }

    void fetch()
    {
        QFETCH(QByteArray, response);
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, requested);
        FeedServer server;
        QVERIFY(server.isListening());
        server.answer("/feed", response);
        // Answered in every row, but asked for only by the row that redirects here.
        server.answer("/target", FeedServer::json(kFeed.toByteArray()));
        // Back and forth between two names of this machine.
        QUrl elsewhere = server.url("/feed");
        // Changes the name alone; the port stays, so the request reaches the same server.
        elsewhere.setHost("localhost");
        server.answer("/loop", FeedServer::redirect(elsewhere.toString()));
        UpdateFetcher fetcher;
        const FetchResult result = fetchOnce(fetcher, server.url("/feed"));
        QCOMPARE(int(result.failure), failure);
        if (status != 0)
            QCOMPARE(result.httpStatus, status);
        QCOMPARE(result.body, body);
        // Qt's HTTP layer may send a GET once more when the server closes
        // the connection as the body ends (seen on a loaded machine with a
        // body of unstated length); that resend is Qt's, not the fetcher's,
        // so a path asked twice in a row counts once.
        QStringList asked = server.requested();
        // std::unique drops only neighbours that are equal: /feed, /feed, /target becomes /feed,
        // /target, while the circle of alternating paths keeps all six entries.
        asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
        QCOMPARE(asked, requested);
        QVERIFY(!fetcher.isFetching());
    }

    void refusesAnAddressWithoutAsking()
    {
        UpdateFetcher fetcher;
        QSignalSpy finished(&fetcher, &UpdateFetcher::finished);
        fetcher.fetch(QUrl("http://www.example.com/feed"));
        // Reported on the next turn, not from inside fetch().
        QCOMPARE(finished.size(), 0);
        // Waiting turns the event loop, which is what lets the report through.
        QVERIFY(finished.wait(1000));
        QCOMPARE(int(finished.first().first().value<FetchResult>().failure),
                 int(FetchFailure::AddressRefused));
    }

    // A refused connection has its own failure, apart from a time-out or an error status.
    void unreachableServerIsNoNetwork()
    {
        UpdateFetcher fetcher;
        QCOMPARE(int(fetchOnce(fetcher, FeedServer::closedAddress()).failure),
                 int(FetchFailure::NoNetwork));
    }

    // The time-out covers the whole fetch, not the silence between two pieces of data.
    void givesUpAtTheTimeOut_data()
    {
        QTest::addColumn<int>("manner");
        QTest::newRow("never answers") << int(FeedServer::Manner::Never);
        // Each byte would restart a transfer time-out; the deadline holds.
        QTest::newRow("answers a byte at a time") << int(FeedServer::Manner::Slowly);
    }

    void givesUpAtTheTimeOut()
    {
        QFETCH(int, manner);
        FeedServer server;
        server.answer("/feed", FeedServer::json(kFeed.toByteArray()), FeedServer::Manner(manner));
        UpdateFetcher fetcher;
        fetcher.setTimeout(std::chrono::milliseconds(400));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(int(fetchOnce(fetcher, server.url("/feed")).failure), int(FetchFailure::TimedOut));
        // The bound is loose enough for a slow machine at a time-out of 400 ms, yet well below the
        // ten seconds of fetchOnce(). The measured time is printed if it fails.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // A cancelled fetch ends without a finished signal, so a caller must not wait for one after
    // cancel().
    void cancelReportsNothing()
    {
        FeedServer server;
        server.answer("/feed", {}, FeedServer::Manner::Never);
        UpdateFetcher fetcher;
        fetcher.setTimeout(std::chrono::milliseconds(100));
        QSignalSpy finished(&fetcher, &UpdateFetcher::finished);
        fetcher.fetch(server.url("/feed"));
        // Waits until the server has read the request, so that cancel() meets a fetch that is
        // really under way.
        QTRY_COMPARE(server.requested().size(), 1);
        fetcher.cancel();
        QVERIFY(!fetcher.isFetching());
        // Three times the time-out: a deadline left running by cancel() would report within this
        // span.
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
    }
};

TRIMLET_TEST(UpdateFetcherTest)
#include "UpdateFetcherTest.moc"
