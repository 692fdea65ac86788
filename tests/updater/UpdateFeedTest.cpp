// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdateFeed.h"

#include "TestRunner.h"

#include <QTest>

// Checks the two pure steps between a downloaded feed and the decision to offer an update: reading
// the JSON into a version, a page and notes, and ordering the offered version against the running
// one. Both are table-driven: a _data method fills the rows, and Qt Test runs the method of the
// same name once for each of them. Enum values travel through the tables as int, so the columns
// need no type of their own. A feed is either refused with one particular error or accepted with
// its fields cleaned up.
class UpdateFeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("notes");
        const int ok = int(FeedError::None);
        const QString page = "https://www.example.com/apps/trimlet.html";

        // Notes lose the white space at both ends but keep the line break in the middle. The
        // doubled backslash puts a JSON escape into the feed, which the parser turns into a real
        // line break.
        QTest::newRow("complete")
            << QByteArray(
                   "{\"version\": \"1.2.0\", \"downloadPage\": \"https://www.example.com/apps/"
                   "trimlet.html\", \"notes\": \"  Faster trims.\\nFewer bugs.\\n\"}")
            << ok << "1.2.0" << page << "Faster trims.\nFewer bugs.";
        QTest::newRow("no notes")
            << QByteArray("{\"version\": \"2\", \"downloadPage\": \"https://www.example.com/apps/"
                          "trimlet.html\"}")
            << ok << "2" << page << "";
        // Unknown fields are ignored, so a feed may gain fields without breaking programs that
        // read it the old way.
        QTest::newRow("fields it does not know")
            << QByteArray("{\"version\": \"1.3\", \"downloadPage\": \"https://www.example.com/apps/"
                          "trimlet.html\", \"size\": 12}")
            << ok << "1.3" << page << "";
        // A page that is not https is not offered; the news still is.
        QTest::newRow("http page")
            << QByteArray("{\"version\": \"1.2\", \"downloadPage\": \"http://www.example.com/\"}")
            << ok << "1.2"
            << ""
            << "";
        QTest::newRow("script page")
            << QByteArray("{\"version\": \"1.2\", \"downloadPage\": \"javascript:alert(1)\"}") << ok
            << "1.2"
            << ""
            << "";
        QTest::newRow("file page")
            << QByteArray("{\"version\": \"1.2\", \"downloadPage\": \"file:///etc/passwd\"}") << ok
            << "1.2"
            << ""
            << "";
        // The scheme alone is not enough: with no host the page is dropped like the ones above,
        // and the version still counts.
        QTest::newRow("page without host")
            << QByteArray("{\"version\": \"1.2\", \"downloadPage\": \"https://\"}") << ok << "1.2"
            << ""
            << "";
        QTest::newRow("markup in notes stays text")
            << QByteArray("{\"version\": \"1.2\", \"downloadPage\": \"https://www.example.com/\","
                          " \"notes\": \"<b>bold</b> &amp;\"}")
            << ok << "1.2"
            << "https://www.example.com/"
            << "<b>bold</b> &amp;";

        // Fills the columns that a failing row has no use for; parse() returns before it reads
        // them.
        const QString none;
        QTest::newRow("empty") << QByteArray() << int(FeedError::NotJson) << none << none << none;
        QTest::newRow("malformed") << QByteArray("{\"version\": \"1.2\",")
                                   << int(FeedError::NotJson) << none << none << none;
        // This is valid JSON, but the top level has to be an object, so it gets the same error as
        // broken text.
        QTest::newRow("array") << QByteArray("[\"1.2\"]") << int(FeedError::NotJson) << none << none
                               << none;
        QTest::newRow("html page") << QByteArray("<html><body>Not found</body></html>")
                                   << int(FeedError::NotJson) << none << none << none;
        QTest::newRow("no version")
            << QByteArray("{\"downloadPage\": \"https://www.example.com/\"}")
            << int(FeedError::MissingField) << none << none << none;
        // A page that is absent is an error, whereas one that is present but not https merely
        // comes out empty.
        QTest::newRow("no page") << QByteArray("{\"version\": \"1.2\"}")
                                 << int(FeedError::MissingField) << none << none << none;
        // The number 1.2 is not accepted in place of the text "1.2".
        QTest::newRow("version a number")
            << QByteArray("{\"version\": 1.2, \"downloadPage\": \"https://www.example.com/\"}")
            << int(FeedError::WrongType) << none << none << none;
        QTest::newRow("page an object")
            << QByteArray(
                   "{\"version\": \"1.2\", \"downloadPage\": {\"url\": \"https://x.example/\"}}")
            << int(FeedError::WrongType) << none << none << none;
        // Notes may be left out, but if they are there they have to be text.
        QTest::newRow("notes a list")
            << QByteArray("{\"version\": \"1.2\", \"downloadPage\": \"https://www.example.com/\","
                          " \"notes\": [\"a\"]}")
            << int(FeedError::WrongType) << none << none << none;
        // The whole text has to be a version. QVersionNumber::fromString() by itself would read
        // "1.2.0-beta" as 1.2.0 and ignore the rest, so these rows fail if the parser relies on it
        // alone.
        for (const char* version : {"", "v1.2", "1.2.0-beta", "1..2", " 1.2", "1.2 ", "latest"})
            QTest::addRow("version \"%s\"", version)
                << QByteArray("{\"version\": \"") + version +
                       "\", \"downloadPage\": \"https://www.example.com/\"}"
                << int(FeedError::BadVersion) << none << none << none;
    }

    void parse()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, error);
        const ParsedFeed parsed = parseUpdateFeed(json);
        QCOMPARE(int(parsed.error), error);
        // A refused feed is checked for its error only.
        if (!parsed.ok())
            return;
        QFETCH(QString, version);
        QFETCH(QString, page);
        QFETCH(QString, notes);
        // QVersionNumber tells 1.2 from 1.2.0, so this also checks that the number of segments is
        // kept as written.
        QCOMPARE(parsed.feed.version, QVersionNumber::fromString(version));
        QCOMPARE(parsed.feed.downloadPage.toString(), page);
        QCOMPARE(parsed.feed.notes, notes);
    }

    // The order is that of the offered version as seen from the running one: Newer means there is
    // something to offer.
    void compare_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("order");
        const int newer = int(VersionOrder::Newer);
        const int same = int(VersionOrder::Same);
        const int older = int(VersionOrder::Older);
        QTest::newRow("patch") << "0.1.1"
                               << "0.1.0" << newer;
        QTest::newRow("major") << "2"
                               << "1.9.9" << newer;
        // As text "0.10.0" would sort before "0.9.0", because 1 comes before 9; as numbers, 10 is
        // greater than 9.
        QTest::newRow("numbers, not text") << "0.10.0"
                                           << "0.9.0" << newer;
        QTest::newRow("equal") << "0.1.0"
                               << "0.1.0" << same;
        // Trailing zeros must not matter. QVersionNumber's own comparison puts 0.1 before 0.1.0,
        // which would offer a user the version already running.
        QTest::newRow("shorter, equal") << "0.1"
                                        << "0.1.0" << same;
        QTest::newRow("longer, equal") << "1.2.0.0"
                                       << "1.2" << same;
        QTest::newRow("older") << "0.0.9"
                               << "0.1.0" << older;
        // The missing third segment counts as 0, which is less than 1.
        QTest::newRow("older by length") << "1.2"
                                         << "1.2.1" << older;
    }

    void compare()
    {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        QFETCH(int, order);
        QCOMPARE(int(compareVersions(QVersionNumber::fromString(offered),
                                     QVersionNumber::fromString(running))),
                 order);
    }
};

TRIMLET_TEST(UpdateFeedTest)
#include "UpdateFeedTest.moc"
