// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

// What the update feed says about the newest release, read from its JSON:
//
//   {"version": "1.2.0",
//    "downloadPage": "https://www.example.com/apps/trimlet.html",
//    "notes": "What changed, as plain text."}
//
// "version" and "downloadPage" must be there; "notes" may be left out.
struct UpdateFeed
{
    QVersionNumber version;
    // Empty unless the feed named an https page: anything else is not
    // offered to the user.
    QUrl downloadPage;
    QString notes;
};

enum class FeedError {
    None,
    NotJson,      // not JSON, or not a JSON object
    MissingField, // "version" or "downloadPage" is absent
    WrongType,    // a field is there but is not a string
    BadVersion,   // "version" is not a plain dotted number such as 1.2.0
};

struct ParsedFeed
{
    FeedError error = FeedError::None;
    UpdateFeed feed; // meaningful only when ok()
    bool ok() const { return error == FeedError::None; }
};

ParsedFeed parseUpdateFeed(const QByteArray& json);

enum class VersionOrder { Newer, Same, Older };

// How the offered version stands to the running one; trailing zeros do not
// count (1.2 and 1.2.0 are the same release).
VersionOrder compareVersions(const QVersionNumber& offered, const QVersionNumber& running);
