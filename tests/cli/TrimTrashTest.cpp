// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;
using ImageFixtures::readAll;
using ImageFixtures::writeAll;

namespace {

// The program run by the tests inherits the tests' own XDG_DATA_HOME.
QString homeTrash()
{
    // XDG_DATA_HOME has to be set before the tests start, since init() deletes the folder named
    // here with everything in it.
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
}

} // namespace

// Each test row starts with an empty home trash and a new folder holding two equally framed PNGs.
// The second name has a space, so that the escaping of paths in the trash info gets exercised.
class TrimTrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The trash lies outside the temporary folder and outlives a row. Files left from an
        // earlier row would show up in the listing of kept files.
        QDir(homeTrash()).removeRecursively();
        // Replacing the value destroys the previous QTemporaryDir, which removes its folder from
        // disk.
        dir.emplace();
        QVERIFY(dir->isValid());
        for (const char* name : {"a.png", "b c.png"})
            QVERIFY(writeFramed(path(name), FileType::png(), kSize, kArt));
        // Read before the program runs, because --in-place overwrites a.png and these bytes could
        // not be had afterwards.
        original = readAll(path("a.png"));
    }

    // --in-place replaces the sources either way; with --trash each
    // original is in the trash first, with the info a file manager reads.
    void inPlaceKeepsOriginalsOnlyWithTrash_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("--in-place --trash") << true;
        QTest::newRow("--in-place alone") << false;
    }

    void inPlaceKeepsOriginalsOnlyWithTrash()
    {
        QFETCH(bool, trash);
        QStringList arguments{"--trim", "--in-place", "a.png", "b c.png"};
        // Index 2 lies just behind --in-place, so the option lands ahead of the file names.
        if (trash)
            arguments.insert(2, QStringLiteral("--trash"));
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sizeOf(path("a.png")), kArt.size());
        QCOMPARE(sizeOf(path("b c.png")), kArt.size());
        // Listing a folder that doesn't exist gives an empty list, so the row without --trash
        // passes whether or not a trash was created.
        const QStringList kept = QDir(homeTrash() + "/files").entryList(QDir::Files, QDir::Name);
        if (!trash) {
            QCOMPARE(kept, QStringList());
            return;
        }
        QCOMPARE(kept, (QStringList{"a.png", "b c.png"}));
        QCOMPARE(readAll(homeTrash() + "/files/a.png"), original);
        const QString info = QString::fromUtf8(readAll(homeTrash() + "/info/b c.png.trashinfo"));
        // The info file holds the absolute path percent-encoded with its slashes kept: "b c.png"
        // ends up as "b%20c.png". The canonical path resolves symbolic links in the temporary
        // folder's path, and needs the file to exist, which it does since the trimmed image took
        // its place.
        const QString encoded =
            QString::fromLatin1(QFile::encodeName(QFileInfo(path("b c.png")).canonicalFilePath())
                                    .toPercentEncoding("/"));
        // The comparison stops at the deletion date, whose value depends on when the test runs.
        QVERIFY2(info.startsWith("[Trash Info]\nPath=" + encoded + "\nDeletionDate="),
                 qPrintable(info));
    }

    // A source the trash cannot take is not replaced; the others are.
    void unkeepableSourceIsLeftAsItIs()
    {
        const SystemFixtures::UnusableTrash unusable(path("plain file"));
        QVERIFY(unusable.made());
        const Run run = trimlet({"--trim", "--in-place", "--trash", "a.png"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 QStringLiteral(
                     "trimlet: a.png: can’t be moved to the trash: not a directory; left as it "
                     "is\n"));
        // Equal bytes prove more than an equal size would: the file was not even encoded anew.
        QCOMPARE(readAll(path("a.png")), original);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
    QByteArray original;
};

TRIMLET_TEST(TrimTrashTest)
#include "TrimTrashTest.moc"
