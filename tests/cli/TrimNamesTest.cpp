// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace CliFixtures;
using ImageFixtures::readAll;
using ImageFixtures::renameToBytes;

namespace {

// "b\uFFFD.png": what the name b\xff.png turns into when it is
// read as UTF-8 with replacement, and a perfectly good name of its own.
const QString kReplaced = QStringLiteral("b\uFFFD.png");

// One argument as a shell word that printf turns back into its exact bytes,
// so arguments need not be UTF-8 (QProcess would encode them as UTF-8).
QString shellWord(const QByteArray& bytes)
{
    QString word = QStringLiteral("\"$(printf '");
    for (const char c : bytes)
        word += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    return word + QStringLiteral("')\"");
}

// Runs trimlet with arguments given as raw bytes, in the locale given;
// fails rather than waits when the run hangs.
Run trimletWithBytes(const QList<QByteArray>& arguments, const QString& workingFolder,
                     const QByteArray& locale = "C.UTF-8")
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments)
        script += QLatin1Char(' ') + shellWord(argument);
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    for (const char* name : {"LANG", "LC_ALL"})
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(locale));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {"-c", script, QStringLiteral(TRIMLET_EXE)});
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The entries of folder as the bytes the file system holds, sorted; Qt's
// own listings would leave out names that are not UTF-8.
QList<QByteArray> rawNames(const QString& folder)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The size of the image in the file of that name, whatever bytes it is.
QSize sizeOfBytes(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    QImageReader reader(&file);
    return reader.size();
}

} // namespace

class TrimNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(QDir(dir->path()).mkpath("shots"));
    }

    void cleanup() { ImageFixtures::removeTree(dir->path()); }

    // A real PNG whose name is not UTF-8 is trimmed by its own bytes, and
    // reported with them escaped; a broken link named like an image is
    // counted.
    void folderEntriesOpenByTheirBytes()
    {
        QVERIFY(writeFramed(path("shots/a.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        QVERIFY(writeFramed(path("shots/b.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        QVERIFY(renameToBytes(path("shots/b.png"), "b\xff.png"));
        QVERIFY(QFile::link(path("gone.png"), path("shots/c.png")));

        const Run run = trimlet({"--trim", "shots"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QStringLiteral("shots/a.png: 50x40 -> 20x10+5+6\n"
                                         "shots/b\\xff.png: 50x40 -> 20x10+5+6\n"));
        QCOMPARE(run.err, QStringLiteral("trimlet: shots/c.png: no such file\n"
                                         "trimlet: 1 file couldn’t be opened.\n"));
        QCOMPARE(rawNames(path("shots")),
                 (QList<QByteArray>{"a-cropped.png", "a.png", "b\xff-cropped.png", "b\xff.png",
                                    "c.png"}));
    }

    // Read with replacement, the name b\xff.png would become another file's
    // name, which is there too: the file of the name given is trimmed, in any
    // locale, and the other one is left as it is.
    void argumentThatIsNotUtf8OpensItsOwnFile_data()
    {
        QTest::addColumn<QList<QByteArray>>("mode");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("next to the source")
            << QList<QByteArray>{} << QByteArray("b\xff-cropped.png") << QByteArray("C.UTF-8");
        QTest::newRow("in place") << QList<QByteArray>{"--in-place"} << QByteArray("b\xff.png")
                                  << QByteArray("C.UTF-8");
        QTest::newRow("in place, LANG=C")
            << QList<QByteArray>{"--in-place"} << QByteArray("b\xff.png") << QByteArray("C");
        QTest::newRow("JSON") << QList<QByteArray>{"--json"} << QByteArray("b\xff-cropped.png")
                              << QByteArray("C.UTF-8");
    }

    void argumentThatIsNotUtf8OpensItsOwnFile()
    {
        QFETCH(QList<QByteArray>, mode);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, locale);
        QVERIFY(writeFramed(path("shots/" + kReplaced), FileType::png(), {50, 40}, {1, 1, 8, 8}));
        const QByteArray before = readAll(path("shots/" + kReplaced));
        QVERIFY(writeFramed(path("shots/b.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        QVERIFY(renameToBytes(path("shots/b.png"), "b\xff.png"));

        const Run run = trimletWithBytes(QList<QByteArray>{"--trim"} + mode +
                                             QList<QByteArray>{"shots/b\xff.png"},
                                         dir->path(), locale);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        if (mode.contains("--json")) {
            // The name as the text line escapes it, its bytes in base64.
            QVERIFY2(run.out.contains(
                         QStringLiteral("\"path\":\"shots/b\\\\xff.png\",\"path_base64\":\"") +
                         QString::fromLatin1(QByteArray("shots/b\xff.png").toBase64())),
                     qPrintable(run.out));
            QVERIFY2(run.out.contains(QStringLiteral("\"output\":\"shots/b\\\\xff-cropped.png\"")),
                     qPrintable(run.out));
        } else {
            QCOMPARE(run.out, QStringLiteral("shots/b\\xff.png: 50x40 -> 20x10+5+6\n"));
        }
        QList<QByteArray> names{written, kReplaced.toUtf8()};
        if (written != "b\xff.png")
            names << "b\xff.png";
        std::sort(names.begin(), names.end());
        QCOMPARE(rawNames(path("shots")), names);
        QCOMPARE(sizeOfBytes(dir->path().toUtf8() + "/shots/" + written), QSize(20, 10));
        QCOMPARE(readAll(path("shots/" + kReplaced)), before);
    }

    void outputFolderThatIsNotUtf8IsRefused()
    {
        QVERIFY(writeFramed(path("a.png"), FileType::png(), {50, 40}, {5, 6, 20, 10}));
        QVERIFY(QDir(dir->path()).mkpath("out\uFFFD"));

        const Run run = trimletWithBytes({"--trim", "--output", "out\xff", "a.png"}, dir->path());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(rawNames(path("out\uFFFD")), QList<QByteArray>{});
    }

    // Opening a pipe for reading waits for a writer that never comes.
    void pipeIsSkippedWithoutWaiting()
    {
        QCOMPARE(::mkfifo(QFile::encodeName(path("shots/pipe.png")).constData(), 0600), 0);
        const Run run = trimletWithBytes({"--trim", "--dry-run", "shots/pipe.png"}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("trimlet: shots/pipe.png: not an image\n"
                                         "trimlet: 1 file couldn’t be opened.\n"));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimNamesTest)
#include "TrimNamesTest.moc"
