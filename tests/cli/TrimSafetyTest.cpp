// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TrimCommand.h"
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <functional>
#include <optional>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/file.h>

using namespace CliFixtures;
using ImageFixtures::readAll;
using ImageFixtures::writeAll;
using namespace SystemFixtures;

// Where the command line may write, and what it may replace there.
class TrimSafetyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(QDir(dir->path()).mkpath("out"));
        QVERIFY(writeFramed(path("photo.png"), FileType::png(), kSize, kArt));
        QVERIFY(writeAll(path("victim.png"), "someone else’s file"));
    }

    // A link at the new name, to a file elsewhere or to nothing, is neither
    // written through nor replaced, with --overwrite or without.
    void linkAtTheNewNameIsLeftAlone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("pointsTo");
        QTest::addColumn<QString>("reason");
        const QString exists = QStringLiteral("already exists; use --overwrite to replace it");
        const QString link = QStringLiteral("couldn’t write: is a symbolic link");
        for (const QString& pointsTo :
             {QStringLiteral("victim.png"), QStringLiteral("ghost.png")}) {
            const QByteArray kind = pointsTo == "victim.png" ? "to a file" : "dangling";
            QTest::addRow("next to source, %s", kind.constData())
                << QStringList{} << "photo-cropped.png" << pointsTo << exists;
            QTest::addRow("output folder, %s", kind.constData())
                << QStringList{"--output", "out"} << "out/photo-cropped.png" << pointsTo << exists;
            QTest::addRow("next to source, %s, --overwrite", kind.constData())
                << QStringList{"--overwrite"} << "photo-cropped.png" << pointsTo << link;
            QTest::addRow("output folder, %s, --overwrite", kind.constData())
                << QStringList{"--output", "out", "--overwrite"} << "out/photo-cropped.png"
                << pointsTo << link;
        }
    }

    void linkAtTheNewNameIsLeftAlone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, target);
        QFETCH(QString, pointsTo);
        QFETCH(QString, reason);
        QVERIFY(QFile::link(path(pointsTo), path(target)));

        const Run run =
            trimlet(QStringList{"--trim"} + arguments + QStringList{"photo.png"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "trimlet: " + target + ": " + reason + "\n");
        QVERIFY(QFileInfo(path(target)).isSymLink());
        QCOMPARE(QFileInfo(path(target)).symLinkTarget(), path(pointsTo));
        QCOMPARE(readAll(path("victim.png")), QByteArray("someone else’s file"));
        QVERIFY(!QFileInfo::exists(path("ghost.png")));
    }

    void existingFileAtTheNewName_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("next to source") << QStringList{} << "photo-cropped.png" << false;
        QTest::newRow("output folder")
            << QStringList{"--output", "out"} << "out/photo-cropped.png" << false;
        QTest::newRow("next to source, --overwrite")
            << QStringList{"--overwrite"} << "photo-cropped.png" << true;
        QTest::newRow("output folder, --overwrite")
            << QStringList{"--overwrite", "--output", "out"} << "out/photo-cropped.png" << true;
    }

    void existingFileAtTheNewName()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, target);
        QFETCH(bool, overwrite);
        QVERIFY(writeAll(path(target), "the user’s own"));

        const Run run =
            trimlet(QStringList{"--trim"} + arguments + QStringList{"photo.png"}, dir->path());
        if (overwrite) {
            QCOMPARE(run.err, QString());
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.out, QStringLiteral("photo.png: 96x80 -> 48x32+16+32\n"));
            QCOMPARE(sizeOf(path(target)), kArt.size());
        } else {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.out, QString());
            QCOMPARE(run.err,
                     "trimlet: " + target + ": already exists; use --overwrite to replace it\n");
            QCOMPARE(readAll(path(target)), QByteArray("the user’s own"));
        }
    }

    // Two sources with one output name: the first is written, the second
    // is not, with or without --overwrite.
    void twoSourcesOneName_data()
    {
        QTest::addColumn<QStringList>("overwrite");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("--overwrite") << QStringList{"--overwrite"};
    }

    void twoSourcesOneName()
    {
        QFETCH(QStringList, overwrite);
        QVERIFY(QDir(dir->path()).mkpath("a"));
        QVERIFY(QDir(dir->path()).mkpath("b"));
        QVERIFY(writeFramed(path("a/x.png"), FileType::png(), kSize, kArt));
        QVERIFY(writeFramed(path("b/x.png"), FileType::png(), kSize, {1, 2, 3, 4}));

        const Run run = trimlet(QStringList{"--trim", "--output", "out"} + overwrite +
                                    QStringList{"a/x.png", "b/x.png"},
                                dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QStringLiteral("a/x.png: 96x80 -> 48x32+16+32\n"));
        QCOMPARE(
            run.err,
            QStringLiteral("trimlet: out/x-cropped.png: already written in this run; b/x.png not "
                           "written\n"));
        QCOMPARE(listing(path("out")), QStringList{"x-cropped.png"});
        QCOMPARE(sizeOf(path("out/x-cropped.png")), kArt.size());
    }

    // Files are written side by side while later ones are worked on, yet
    // the first path to a name still gets it, whichever is ready first.
    void manySourcesOneName()
    {
        QStringList arguments{"--trim", "--output", "out"};
        QString expectedErr;
        for (int i = 0; i < 12; ++i) {
            const QString folder = QStringLiteral("s%1").arg(i);
            QVERIFY(QDir(dir->path()).mkpath(folder));
            // The first is the largest, so the slowest to trim.
            const QRect art(2, 2, 90 - i * 4, 70 - i * 3);
            QVERIFY(writeFramed(path(folder + "/x.png"), FileType::png(), kSize, art));
            const QString own = folder + "/" + folder + ".png";
            QVERIFY(writeFramed(path(own), FileType::png(), kSize, kArt));
            arguments << folder + "/x.png" << own;
            if (i > 0)
                expectedErr +=
                    QStringLiteral("trimlet: out/x-cropped.png: already written in this run; "
                                   "%1/x.png not written\n")
                        .arg(folder);
        }
        const Run run = trimlet(arguments, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, expectedErr);
        QCOMPARE(run.out.count(QLatin1Char('\n')), 13);
        QVERIFY(run.out.startsWith(QStringLiteral("s0/x.png: 96x80 -> 90x70+2+2\n")));
        QCOMPARE(listing(path("out")).size(), 13);
        QCOMPARE(sizeOf(path("out/x-cropped.png")), QSize(90, 70));
    }

    void inPlaceKeepsModeOwnerAndGroup_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("0640 of another user") << 0640 << true;
        QTest::newRow("0444") << 0444 << false;
    }

    void inPlaceKeepsModeOwnerAndGroup()
    {
        QFETCH(int, permissions);
        QFETCH(bool, otherOwner);
        if (otherOwner && !isRoot())
            QSKIP("Giving a file to another user needs root.");
        QVERIFY(setOwnership(path("photo.png"), mode_t(permissions), otherOwner));
        const Ownership before = ownershipOf(path("photo.png"));
        QCOMPARE(before.permissions, mode_t(permissions));

        const Run run = trimlet({"--trim", "--in-place", "photo.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sizeOf(path("photo.png")), kArt.size());
        QCOMPARE(ownershipOf(path("photo.png")), before);
    }

    // Another program saves over the source while it is trimmed: its
    // version stays, and the run says so. A change of mode alone leaves
    // the bytes as they were, and the trimmed file takes that mode.
    void inPlaceKeepsAFileChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced") << "replaced";
        QTest::newRow("mode changed") << "mode";
    }

    void inPlaceKeepsAFileChangedMeanwhile()
    {
        QFETCH(QString, change);
        QVERIFY(writeFramed(path("other.png"), FileType::png(), {50, 40}, {2, 3, 30, 20}));
        const QByteArray theirs = readAll(path("other.png"));
        TrimOptions options;
        options.destination = TrimOptions::Destination::Source;
        options.paths = QStringList{path("photo.png")};
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int status = runTrim(options, outStream, errStream, [&](const QString&) {
            if (change == "mode")
                QVERIFY(changeMode(path("photo.png"), 0444));
            else
                QCOMPARE(::rename(QFile::encodeName(path("other.png")).constData(),
                                  QFile::encodeName(path("photo.png")).constData()),
                         0);
        });
        if (change == "mode") {
            QCOMPARE(err, QString());
            QCOMPARE(status, 0);
            QCOMPARE(sizeOf(path("photo.png")), kArt.size());
            QCOMPARE(statOf(path("photo.png")).st_mode & 07777, mode_t(0444));
            return;
        }
        QCOMPARE(status, 1);
        QCOMPARE(out, QString());
        QCOMPARE(err, "trimlet: " + path("photo.png") + ": changed on disk; left as it is\n");
        QCOMPARE(readAll(path("photo.png")), theirs);
        QCOMPARE(listing(dir->path()), (QStringList{"out/", "photo.png", "victim.png"}));
    }

    // A run killed in the moment its temporary file had a name left it
    // behind: the next run into that folder removes it, but not one that a
    // live writer holds.
    void leftoverOfAKilledRunIsRemoved()
    {
        QVERIFY(writeAll(path(".trimlet-abcd1234"), "half a file"));
        QVERIFY(writeAll(path(".trimlet-held0001"), "being written"));
        QFile held(path(".trimlet-held0001"));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX), 0);

        const Run run = trimlet({"--trim", "--in-place", "photo.png"}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listing(dir->path()),
                 (QStringList{".trimlet-held0001", "out/", "photo.png", "victim.png"}));
    }

    // Names of 255 bytes, the most the file system takes: saved over, and
    // created as the new name.
    void longestNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("written");
        const QString over = QString(251, 'o') + ".png";
        // base + "-cropped.png" is 255 bytes.
        const QString base = QString(243, 'n');
        QTest::newRow("in place") << QStringList{"--in-place"} << over << over;
        QTest::newRow("next to source") << QStringList{} << base + ".png" << base + "-cropped.png";
        QTest::newRow("output folder") << QStringList{"--output", "out"} << base + ".png"
                                       << "out/" + base + "-cropped.png";
    }

    void longestNames()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, source);
        QFETCH(QString, written);
        QCOMPARE(QFileInfo(written).fileName().size(), 255);
        QVERIFY(writeFramed(path(source), FileType::png(), kSize, kArt));

        const Run run =
            trimlet(QStringList{"--trim"} + arguments + QStringList{source}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(sizeOf(path(written)), kArt.size());
    }

    // A folder the user may not write in: the error names the file and the
    // reason, and nothing is left in the folder.
    void failedWriteLeavesNothing()
    {
        if (!isRoot())
            QSKIP("Needs root, to run as a user the folder is closed to.");
        QVERIFY(QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(path("out"), QFileDevice::Permissions(0x5555)));
        const QString why = cannotRunAs(kNobody, dir->path());
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const QStringList before = listing(dir->path());

        const Run run = trimlet({"--trim", "--output", "out", "photo.png"}, dir->path(), kNobody);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 QStringLiteral("trimlet: out/photo-cropped.png: couldn’t write: permission "
                                "denied\n"));
        QCOMPARE(listing(dir->path()), before);
    }

    // Killed once the first file is out: every new file there is complete,
    // and no temporary file is left, since a new file has no name until
    // its last byte is written.
    void killedRunLeavesOnlyCompleteFiles()
    {
        const QSize size = kBatchSize;
        const QRect art = kBatchArt;
        // Enough files that the run is still busy when the first are out,
        // even when a group of them is flushed at once.
        constexpr int kCount = 150;
        QVERIFY(writeBatch(kCount));
        QVERIFY(runKilledOnce({"--trim", "batch"},
                              [&] { return QFileInfo::exists(path("batch/00-cropped.png")); }));

        const QStringList entries = listing(path("batch"));
        QVERIFY2(entries.size() < 2 * kCount, "the run was not stopped halfway");
        for (const QString& entry : entries) {
            QVERIFY2(entry.endsWith(".png") && !entry.startsWith('.'), qPrintable(entry));
            if (entry.endsWith("-cropped.png"))
                QCOMPARE(sizeOf(path("batch/" + entry)), art.size());
            else
                QCOMPARE(sizeOf(path("batch/" + entry)), size);
        }
    }

    // Killed while it writes over its sources: every file is whole, old or
    // trimmed, and whatever temporary file the kill caught with a name is
    // gone once the next run writes into the folder.
    void killedInPlaceRunIsCleanedUpByTheNext()
    {
        const QSize size = kBatchSize;
        const QRect art = kBatchArt;
        QVERIFY(writeBatch(40));
        QVERIFY(runKilledOnce({"--trim", "--in-place", "batch"},
                              [&] { return sizeOf(path("batch/00.png")) == art.size(); }));
        for (const QString& entry : listing(path("batch"))) {
            if (!entry.startsWith(".trimlet-"))
                QVERIFY2(sizeOf(path("batch/" + entry)) == size ||
                             sizeOf(path("batch/" + entry)) == art.size(),
                         qPrintable(entry));
        }

        // One more to trim, so the next run surely writes there.
        QVERIFY(writeFramed(path("batch/zz.png"), FileType::png(), size, art));
        const Run next = trimlet({"--trim", "--in-place", "batch"}, dir->path());
        QCOMPARE(next.err, QString());
        QCOMPARE(next.exitCode, 0);
        const QStringList entries = listing(path("batch"));
        QCOMPARE(entries.size(), 41);
        for (const QString& entry : entries)
            QVERIFY2(sizeOf(path("batch/" + entry)) == art.size(), qPrintable(entry));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    static constexpr QSize kBatchSize{900, 700};
    static constexpr QRect kBatchArt{100, 50, 600, 400};

    // The folder "batch" with count photos, large enough that a run takes
    // a while.
    bool writeBatch(int count) const
    {
        if (!QDir(dir->path()).mkpath("batch"))
            return false;
        for (int i = 0; i < count; ++i) {
            if (!writeFramed(path(QStringLiteral("batch/%1.png").arg(i, 2, 10, QChar('0'))),
                             FileType::png(), kBatchSize, kBatchArt))
                return false;
        }
        return true;
    }

    // Runs trimlet with arguments and kills it as soon as started holds.
    bool runKilledOnce(const QStringList& arguments, const std::function<bool()>& started) const
    {
        QProcess process;
        process.setWorkingDirectory(dir->path());
        process.start(QStringLiteral(TRIMLET_EXE), arguments);
        if (!process.waitForStarted())
            return false;
        const bool caught = QTest::qWaitFor(started, 60000);
        process.kill();
        // On a busy machine the run may have ended by itself before the
        // kill: waitForFinished says false for a process not running.
        return (process.state() == QProcess::NotRunning || process.waitForFinished()) && caught;
    }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimSafetyTest)
#include "TrimSafetyTest.moc"
