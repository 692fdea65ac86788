// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;
using ImageFixtures::writeAll;

namespace {

// The dry run's line for an image written by framedAt.
QString trimmedLine(const QString& path)
{
    return path + QStringLiteral(": 30x20 -> 10x5+4+3\n");
}

} // namespace

// Where the paths of a trim come from: the command line, a list of names,
// and folders at every depth.
class TrimInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    void cleanup() { ImageFixtures::removeTree(dir->path()); }

    // Whatever the name, a path that leads nowhere is missing, not "not an
    // image"; a file that is there but has no image name is not an image.
    void pathThatLeadsNowhereIsMissing_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("reason");
        QTest::newRow("mistyped name") << "photoss"
                                       << "no such file";
        QTest::newRow("in a missing folder") << "gone/photo"
                                             << "no such file";
        QTest::newRow("image name") << "gone.png"
                                    << "no such file";
        QTest::newRow("broken link") << "dangling"
                                     << "no such file";
        QTest::newRow("file without an image name") << "notes.txt"
                                                    << "not an image";
    }

    void pathThatLeadsNowhereIsMissing()
    {
        QFETCH(QString, argument);
        QFETCH(QString, reason);
        QVERIFY(writeAll(path("notes.txt"), "a note\n"));
        QVERIFY(QFile::link(path("nothing"), path("dangling")));

        const Run run = trimlet({"--trim", argument}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "trimlet: " + argument + QStringLiteral(": ") + reason +
                              QStringLiteral("\ntrimlet: 1 file couldn’t be opened.\n"));
    }

    // A list keeps every byte of a name, a new line in a NUL-separated list
    // and bytes that are not UTF-8 included; folders in it are expanded and
    // the paths on the command line come first.
    void pathsFromList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        const QString a = trimmedLine("a.png");
        const QString c = trimmedLine("shots/c.png");
        QTest::newRow("lines in a file")
            << QByteArray("a.png\nshots\n") << QStringList{"--files-from", "list"} << a + c;
        QTest::newRow("empty lines, no last new line")
            << QByteArray("\na.png\n\nshots/c.png") << QStringList{"--files-from", "list"} << a + c;
        QTest::newRow("lines on standard input")
            << QByteArray("shots/c.png\na.png\n") << QStringList{"--files-from", "-"} << c + a;
        QTest::newRow("NUL-separated on standard input")
            << QByteArray("we\nird.png\0b\xff.png\0", 19) << QStringList{"--files-from", "-", "-0"}
            << trimmedLine("we\\nird.png") + trimmedLine("b\\xff.png");
        QTest::newRow("after the paths given")
            << QByteArray("shots/c.png\n") << QStringList{"a.png", "--files-from", "list"} << a + c;
    }

    void pathsFromList()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QVERIFY(QDir(dir->path()).mkpath("shots"));
        for (const char* name : {"a.png", "shots/c.png", "we\nird.png", "b.png"})
            QVERIFY(framedAt(name));
        QVERIFY(ImageFixtures::renameToBytes(path("b.png"), "b\xff.png"));
        const bool standardInput = arguments.contains("-");
        if (!standardInput)
            QVERIFY(writeAll(path("list"), list));

        const Run run = trimletWith(QStringList{"--trim", "--dry-run"} + arguments, dir->path(),
                                    {standardInput ? list : QByteArray()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, out);
    }

    // Depth first, each folder's entries in natural order, a folder where
    // its name falls; hidden entries and links to folders inside are left
    // out, a link given is followed.
    void folderAtEveryDepth_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("trimmed");
        QTest::newRow("one level")
            << QStringList{"shots"} << QStringList{"shots/a.png", "shots/c.png"};
        const QStringList deep{"shots/a.png", "shots/b/deep/y.png", "shots/b/img2.png",
                               "shots/b/img10.png", "shots/c.png"};
        QTest::newRow("recursive") << QStringList{"--recursive", "shots"} << deep;
        QTest::newRow("recursive, from a list")
            << QStringList{"--recursive", "--files-from", "list"} << deep;
        QTest::newRow("recursive through a link given")
            << QStringList{"--recursive", "linked/b"}
            << QStringList{"linked/b/deep/y.png", "linked/b/img2.png", "linked/b/img10.png"};
    }

    void folderAtEveryDepth()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, trimmed);
        QVERIFY(QDir(dir->path()).mkpath("shots/b/deep"));
        QVERIFY(QDir(dir->path()).mkpath("shots/.hidden"));
        QVERIFY(QDir(dir->path()).mkpath("elsewhere"));
        for (const char* name :
             {"shots/a.png", "shots/c.png", "shots/.d.png", "shots/b/img10.png", "shots/b/img2.png",
              "shots/b/deep/y.png", "shots/.hidden/h.png", "elsewhere/e.png"})
            QVERIFY(framedAt(name));
        QVERIFY(QFile::link("../elsewhere", path("shots/b/away")));
        QVERIFY(QFile::link("shots", path("linked")));
        QVERIFY(writeAll(path("list"), "shots\n"));

        const Run run = trimlet(QStringList{"--trim", "--dry-run"} + arguments, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QString out;
        for (const QString& name : trimmed)
            out += trimmedLine(name);
        QCOMPARE(run.out, out);
    }

    // A folder expanded leaves out what a trim of it wrote before, a file
    // named as its folder-mate's output, and says how many once; a name
    // given is always trimmed, and --in-place, which makes no new names,
    // takes every file. Into out/, where no new name is taken.
    void ownOutputsAreLeftOut_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("trimmed");
        QTest::addColumn<QString>("err");
        const QStringList out{"--output", "out"};
        QTest::newRow("beside its source")
            << out + QStringList{"shots"} << QStringList{"shots/logo.png", "shots/y-cropped.png"}
            << QStringLiteral(
                   "trimlet: Skipped 1 file that is this command’s own output (NAME-cropped "
                   "beside NAME).\n");
        QTest::newRow("at every depth")
            << out + QStringList{"--recursive", "shots"}
            << QStringList{"shots/b/logo-cropped.png", "shots/b/x.png", "shots/logo.png",
                           "shots/y-cropped.png"}
            << QStringLiteral("trimlet: Skipped 3 files that are this command’s own outputs "
                              "(NAME-cropped beside NAME).\n");
        QTest::newRow("given by name")
            << out + QStringList{"shots/b/x-cropped-cropped.png", "shots/b/x.png"}
            << QStringList{"shots/b/x-cropped-cropped.png", "shots/b/x.png"} << QString();
        QTest::newRow("in place") << QStringList{"--in-place", "shots"}
                                  << QStringList{"shots/logo-cropped.png", "shots/logo.png",
                                                 "shots/y-cropped.png"}
                                  << QString();
    }

    void ownOutputsAreLeftOut()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, trimmed);
        QFETCH(QString, err);
        QVERIFY(QDir(dir->path()).mkpath("shots/b"));
        QVERIFY(QDir(dir->path()).mkpath("out"));
        // y-cropped.png has no y beside it; b/logo-cropped.png's logo is a
        // folder up; an output's output counts too.
        for (const char* name : {"shots/logo.png", "shots/logo-cropped.png", "shots/y-cropped.png",
                                 "shots/b/logo-cropped.png", "shots/b/x.png",
                                 "shots/b/x-cropped.png", "shots/b/x-cropped-cropped.png"})
            QVERIFY(framedAt(name));

        const Run run = trimlet(QStringList{"--trim", "--dry-run"} + arguments, dir->path());
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, 0);
        QString out;
        for (const QString& name : trimmed)
            out += trimmedLine(name);
        QCOMPARE(run.out, out);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    bool framedAt(const QString& name) const
    {
        return writeFramed(path(name), FileType::png(), {30, 20}, {4, 3, 10, 5});
    }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrimInputTest)
#include "TrimInputTest.moc"
