// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The whole text must be the version: "1.2.0-beta" or "v1.2" would compare
// as something the feed did not mean.
QVersionNumber strictVersion(const QString& text)
{
    // The empty test comes first, as front() needs a character.
    if (text.isEmpty() || !text.front().isDigit())
        return {};
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffix);
    // suffix is where parsing stopped: 5 of 10 characters for "1.2.0-beta", which is refused, and
    // 5 of 5 for "1.2.0".
    if (version.isNull() || suffix != text.size())
        return {};
    return version;
}

// An empty URL stands for a refused address.
QUrl httpsPage(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

} // namespace

// The first failure found decides the error; unknown fields are ignored.
ParsedFeed parseUpdateFeed(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {FeedError::NotJson, {}};
    const QJsonObject object = document.object();

    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue page = object.value(QLatin1String("downloadPage"));
    const QJsonValue notes = object.value(QLatin1String("notes"));
    // Undefined means the key is absent. A null value is present, so it ends as WrongType below.
    if (version.isUndefined() || page.isUndefined())
        return {FeedError::MissingField, {}};
    if (!version.isString() || !page.isString() || !(notes.isUndefined() || notes.isString()))
        return {FeedError::WrongType, {}};

    UpdateFeed feed;
    feed.version = strictVersion(version.toString());
    if (feed.version.isNull())
        return {FeedError::BadVersion, {}};
    // A refused page does not fail the feed: the error stays None and downloadPage is empty, so
    // callers must test it.
    feed.downloadPage = httpsPage(page.toString());
    // Absent notes become an empty string.
    feed.notes = notes.toString().trimmed();
    return {FeedError::None, feed};
}

VersionOrder compareVersions(const QVersionNumber& offered, const QVersionNumber& running)
{
    // Normalizing drops trailing zeros, so 1.2 and 1.2.0 are the same; compared as they are, 1.2.0
    // would count as newer.
    const int order = QVersionNumber::compare(offered.normalized(), running.normalized());
    if (order > 0)
        return VersionOrder::Newer;
    return order == 0 ? VersionOrder::Same : VersionOrder::Older;
}
