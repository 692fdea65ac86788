// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <QByteArray>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

// The only addresses the updater talks to: https anywhere, plain http only
// on this machine (127.0.0.1, ::1, localhost), where a test serves its feed.
bool isAllowedFeedAddress(const QUrl& url);
// A redirect must go to an allowed address and never from https down to http.
bool isAllowedRedirect(const QUrl& from, const QUrl& to);

enum class FetchFailure {
    None,
    AddressRefused,  // the feed address itself is not an allowed one
    NoNetwork,       // the server could not be reached
    ServerError,     // it answered with an HTTP error; see httpStatus
    Unreadable,      // the answer was not one the fetcher can use
    TooLarge,        // the body passed the cap
    TimedOut,        // no complete answer within the time-out
    RedirectRefused, // sent to an address that is not allowed, or too often
};

struct FetchResult
{
    FetchFailure failure = FetchFailure::None;
    int httpStatus = 0;
    QByteArray body; // only when ok()
    bool ok() const { return failure == FetchFailure::None; }
};
Q_DECLARE_METATYPE(FetchResult)

// Fetches one small document at a time over QNetworkAccessManager, within
// the limits above: it never keeps more than the cap and gives up at the
// time-out, however slowly the server sends.
class UpdateFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeout{15'000};

    explicit UpdateFetcher(QObject* parent = nullptr);
    ~UpdateFetcher() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Starts fetching url; a fetch still running is cancelled first.
    // finished() follows once, never from inside this call.
    void fetch(const QUrl& url);
    // Stops the running fetch; it reports nothing.
    void cancel();
    bool isFetching() const { return m_reply || m_refusedPending; }

Q_SIGNALS:
    void finished(const FetchResult& result);

private:
    void request(const QUrl& url);
    void checkDeclaredLength();
    void readSome();
    bool takeBytes(QNetworkReply* reply);
    void stop(FetchFailure reason);
    void complete();
    QUrl redirectTarget(QNetworkReply* reply) const;
    FetchResult resultOf(QNetworkReply* reply) const;

    QNetworkAccessManager* network();

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_current;
    QByteArray m_body;
    QTimer m_deadline;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    FetchFailure m_stopReason = FetchFailure::None;
    int m_redirects = 0;
    // An address refused before any request, reported on the next turn
    // unless a later fetch or cancel came first.
    bool m_refusedPending = false;
    quint64 m_generation = 0;
};
