// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdateFetcher.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

constexpr int kMaxRedirects = 5;

} // namespace

bool isAllowedFeedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    const bool downgrade =
        from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https");
    return !downgrade && isAllowedFeedAddress(to);
}

UpdateFetcher::UpdateFetcher(QObject* parent) : QObject(parent), m_deadline(this)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { stop(FetchFailure::TimedOut); });
}

UpdateFetcher::~UpdateFetcher()
{
    cancel();
}

// Made on first use, so that an updater created on another thread holds no
// network objects before it is moved to the one it runs on.
QNetworkAccessManager* UpdateFetcher::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

void UpdateFetcher::fetch(const QUrl& url)
{
    cancel();
    const quint64 generation = m_generation;
    if (!isAllowedFeedAddress(url)) {
        m_refusedPending = true;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation || !m_refusedPending)
                return;
            m_refusedPending = false;
            Q_EMIT finished({FetchFailure::AddressRefused, 0, {}});
        });
        return;
    }

    m_redirects = 0;
    m_stopReason = FetchFailure::None;
    request(url);
    // One deadline for the whole fetch, redirects included: a transfer
    // time-out alone restarts with every byte, so a server sending slowly
    // would never hit it.
    m_deadline.start(m_timeout);
}

// Redirects are followed here rather than by Qt, one request per hop, so
// that each hop is checked before it is asked for (Qt 6.4 also sends a
// third hop several times over when it follows them itself).
void UpdateFetcher::request(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Trimlet/%1").arg(QStringLiteral(TRIMLET_VERSION)));
    m_current = url;
    m_body.clear();
    m_reply = network()->get(request);
    // Qt stops reading from the socket once this much waits unread, so a
    // server sending fast cannot fill memory between two readyRead calls.
    m_reply->setReadBufferSize(kMaxBodyBytes + 1);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateFetcher::checkDeclaredLength);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFetcher::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetcher::complete);
}

void UpdateFetcher::cancel()
{
    ++m_generation;
    m_refusedPending = false;
    m_deadline.stop();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_body.clear();
}

void UpdateFetcher::checkDeclaredLength()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxBodyBytes)
        stop(FetchFailure::TooLarge);
}

// Takes at most one byte past the cap: that byte is enough to know the body
// is too large.
bool UpdateFetcher::takeBytes(QNetworkReply* reply)
{
    m_body += reply->read(kMaxBodyBytes + 1 - m_body.size());
    return m_body.size() > kMaxBodyBytes;
}

void UpdateFetcher::readSome()
{
    if (takeBytes(m_reply))
        stop(FetchFailure::TooLarge);
}

// Aborting makes the reply finish at once, with the reason kept here.
void UpdateFetcher::stop(FetchFailure reason)
{
    if (!m_reply || m_stopReason != FetchFailure::None)
        return;
    m_stopReason = reason;
    m_reply->abort();
}

void UpdateFetcher::complete()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // The last bytes may arrive with the end; the reply has finished, so
    // passing the cap now only changes the outcome.
    if (m_stopReason == FetchFailure::None && takeBytes(reply))
        m_stopReason = FetchFailure::TooLarge;
    const QUrl target = redirectTarget(reply);
    FetchResult result = resultOf(reply);
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (!target.isEmpty()) {
        if (++m_redirects <= kMaxRedirects && isAllowedRedirect(m_current, target)) {
            request(target);
            return;
        }
        result = {FetchFailure::RedirectRefused, result.httpStatus, {}};
    }
    m_deadline.stop();
    if (result.ok())
        result.body = std::exchange(m_body, {});
    m_body.clear();
    Q_EMIT finished(result);
}

// Where a redirect points, resolved; empty when the reply is no redirect.
QUrl UpdateFetcher::redirectTarget(QNetworkReply* reply) const
{
    if (m_stopReason != FetchFailure::None || reply->error() != QNetworkReply::NoError)
        return {};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl to = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status < 300 || status >= 400 || to.isEmpty())
        return {};
    return m_current.resolved(to);
}

FetchResult UpdateFetcher::resultOf(QNetworkReply* reply) const
{
    if (m_stopReason != FetchFailure::None)
        return {m_stopReason, 0, {}};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // A redirect that goes nowhere.
    if (status >= 300 && status < 400)
        return {FetchFailure::RedirectRefused, status, {}};
    if (error == QNetworkReply::NoError) {
        if (status >= 200 && status < 300)
            return {FetchFailure::None, status, {}};
        // No status at all is no HTTP answer.
        return {status > 0 ? FetchFailure::ServerError : FetchFailure::Unreadable, status, {}};
    }
    if (status >= 400)
        return {FetchFailure::ServerError, status, {}};
    switch (error) {
    case QNetworkReply::TimeoutError:
        return {FetchFailure::TimedOut, status, {}};
    default:
        break;
    }
    // Qt numbers connection and proxy failures below 200, content and
    // protocol failures from 200 on.
    if (error < QNetworkReply::ContentAccessDenied)
        return {FetchFailure::NoNetwork, status, {}};
    return {FetchFailure::Unreadable, status, {}};
}
