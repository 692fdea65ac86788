// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FolderExpansion.h"

#include "filesystem/NativePath.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Checks how a list of files and folders becomes the list of images to open: which names are
// accepted, how they are sorted, and what is taken from each folder. The tests build small trees
// in a temporary folder, mostly from empty files, as names alone decide what is listed. They then
// compare the expanded paths, order included where it matters. Later tests turn to names that are
// not UTF-8, links and a fifo.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Keeps order and repeats, so a comparison checks both without spelling out the temporary folder.
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

class FolderExpansionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("png") << "a.png" << true;
        QTest::newRow("upper-case JPG") << "B.JPG" << true;
        QTest::newRow("mixed-case Heic") << "c.Heic" << true;
        QTest::newRow("tif") << "d.tif" << true;
        QTest::newRow("webp") << "e.webp" << true;
        QTest::newRow("two dots") << "f.final.gif" << true;
        QTest::newRow("text") << "notes.txt" << false;
        QTest::newRow("no extension") << "README" << false;
        QTest::newRow("image word, no dot") << "png" << false;
        QTest::newRow("svg is not ours") << "g.svg" << false;
    }

    void acceptedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // Nothing is created at this path, so the answer has to come from the name alone.
        QCOMPARE(FolderExpansion::hasAcceptedImageName("/some/where/" + name), accepted);
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Character by character img10 would come before img2, as 1 sorts before 2; by value 2
        // comes before 10.
        QTest::newRow("digits by value, case ignored")
            << QStringList{"img10.png", "IMG1.png", "img2.png"}
            << QStringList{"IMG1.png", "img2.png", "img10.png"};
        // A.png and a.png differ only in case and so compare equal. A.png was given first and must
        // stay first, which needs a stable sort.
        QTest::newRow("equal names keep their order")
            << QStringList{"b.png", "A.png", "a.png"} << QStringList{"A.png", "a.png", "b.png"};
        QTest::newRow("longer digit runs")
            << QStringList{"scan 100.png", "scan 20.png", "scan 3.png"}
            << QStringList{"scan 3.png", "scan 20.png", "scan 100.png"};
    }

    void naturalOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        FolderExpansion::sortNaturally(names);
        QCOMPARE(names, sorted);
    }

    void naturalOrderUnderTheCLocale()
    {
        // The C locale is where Qt's collator stops comparing numbers: run
        // this very test in a child process with LANG=C.
        if (qEnvironmentVariableIsSet("TRIMLET_CHILD"))
            QSKIP("already the child");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "C");
        // LC_ALL overrides LANG, so a value inherited from the parent would otherwise decide the
        // child's locale.
        env.insert("LC_ALL", "C");
        env.insert("TRIMLET_CHILD", "1");
        child.setProcessEnvironment(env);
        // Only naturalOrder is named, so the child runs its rows and does not come back here to
        // start another process.
        child.start(QCoreApplication::applicationFilePath(),
                    {"FolderExpansionTest", "naturalOrder"});
        // False if the child could not start or is still running after 60 seconds.
        QVERIFY(child.waitForFinished(60000));
        // The child's exit code is 0 only if its rows passed; its output becomes the failure
        // message, or the failing row would be lost.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }

    void expandsOneLevel()
    {
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath("shots/sub"));
        QVERIFY(root.mkpath("shots/folder.png"));
        for (const char* name :
             {"shots/img10.png", "shots/IMG1.png", "shots/img2.JPG", "shots/.hidden.png",
              "shots/notes.txt", "shots/sub/deep.png", "loose.txt"})
            QVERIFY(touch(root.filePath(name)));

        const QString shots = root.filePath("shots");
        const QString loose = root.filePath("loose.txt");
        const QString missing = root.filePath("missing.png");
        // The folder is given twice, with a missing file between, to show that order is kept and
        // repeats are not merged.
        const QStringList expanded =
            FolderExpansion::expandingFolders({loose, shots, missing, shots});

        // A sub-folder named like an image is handed on as a file; the rest
        // of what is not an accepted image stays out without a word.
        const QStringList once{"folder.png", "IMG1.png", "img2.JPG", "img10.png"};
        // Ten names: loose.txt, four from the folder, missing.png, and the same four again. Paths
        // given directly pass through though one is no image and the other does not exist; inside
        // the folder the hidden file, the text file and the contents of sub are left out.
        QCOMPARE(fileNames(expanded),
                 QStringList{"loose.txt"} + once + QStringList{"missing.png"} + once);
        QCOMPARE(expanded.first(), loose);
        QCOMPARE(expanded[1], QDir(shots).filePath("folder.png"));
    }

    // The window opens a folder as it is: a trimmed copy beside its source
    // is an image like any other there, at one level and at every depth.
    void trimmedCopiesAreListed()
    {
        QTemporaryDir dir;
        for (const char* name : {"x.png", "x-cropped.png"})
            QVERIFY(touch(dir.filePath(name)));
        const QStringList both{"x-cropped.png", "x.png"};
        QCOMPARE(fileNames(FolderExpansion::expandingFolders({dir.path()})), both);
        QCOMPARE(fileNames(FolderExpansion::expandingFoldersRecursively({dir.path()})), both);
    }

    void emptyFolderGivesNothing()
    {
        QTemporaryDir dir;
        // The name would be accepted but for its leading dot, so the empty result comes from the
        // file being hidden.
        QVERIFY(touch(dir.filePath(".only-hidden.png")));
        QCOMPARE(FolderExpansion::expandingFolders({dir.path()}), QStringList());
        QCOMPARE(FolderExpansion::expandingFolders({}), QStringList());
    }

    // Qt's own listings leave out every name that is not UTF-8; such a file
    // must still reach the opening step, which then counts it.
    void namesThatAreNotUtf8AreListed()
    {
        QTemporaryDir dir;
        // Declared after dir, so it runs first, while the folder is still there to be cleared of
        // names Qt's listings leave out.
        const auto removal = qScopeGuard([&] { ImageFixtures::removeTree(dir.path()); });
        // A real file whose name is what a lossy decoding of the bytes a, 0xFF, .png would give.
        // The two must come out as separate paths.
        const QString replaced = QStringLiteral("a\uFFFD.png");
        for (const QString& name : {QStringLiteral("x"), QStringLiteral("y"), replaced})
            QVERIFY(touch(dir.filePath(name)));
        // The file is made under a plain name and then renamed by bytes, as a QString passed to
        // QFile cannot simply carry the byte 0xFF.
        QVERIFY(ImageFixtures::renameToBytes(dir.filePath("x"), "a\xff.png"));
        QVERIFY(ImageFixtures::renameToBytes(dir.filePath("y"), "b\xff.txt"));

        const QStringList expanded = FolderExpansion::expandingFolders({dir.path()});
        // Three files are in the folder, but the one ending in .txt is no image even with a broken
        // name.
        QCOMPARE(expanded.size(), 2);
        QVERIFY(expanded.contains(dir.filePath(replaced)));
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(expanded.contains(NativePath::fromBytes(folder + "/a\xff.png")));

        // A folder so named is listed too, by its own bytes.
        QVERIFY(QDir(dir.path()).mkpath("f"));
        QVERIFY(touch(dir.filePath("f/c.png")));
        // Renamed only after c.png is inside, while the folder can still be reached by an ordinary
        // path.
        QVERIFY(ImageFixtures::renameToBytes(dir.filePath("f"), "f\xff"));
        const QString unnamed = NativePath::fromBytes(folder + "/f\xff");
        QCOMPARE(FolderExpansion::expandingFolders({unnamed}), QStringList{unnamed + "/c.png"});
    }

    // Whatever is named like an image is listed, even when it is no file
    // that opens; only the opening step tells.
    void entriesOfEveryKindAreListed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("broken link") << "broken link";
        QTest::newRow("link to an image") << "link to an image";
        QTest::newRow("link to a folder") << "link to a folder";
        // Opening a fifo for reading normally waits for a writer, so an expansion that opened its
        // entries could hang on this row.
        QTest::newRow("fifo") << "fifo";
    }

    void entriesOfEveryKindAreListed()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The entry sits alone in shots and the link targets lie outside it, so the listing holds
        // exactly one path.
        const QString entry = dir.filePath("shots/entry.png");
        QVERIFY(QDir(dir.path()).mkpath("shots"));
        QVERIFY(QDir(dir.path()).mkpath("folder"));
        QVERIFY(touch(dir.filePath("image.png")));
        if (kind == "broken link")
            QVERIFY(QFile::link(dir.filePath("gone.png"), entry));
        else if (kind == "link to an image")
            QVERIFY(QFile::link(dir.filePath("image.png"), entry));
        else if (kind == "link to a folder")
            QVERIFY(QFile::link(dir.filePath("folder"), entry));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);

        QCOMPARE(FolderExpansion::expandingFolders({dir.filePath("shots")}), QStringList{entry});
    }

    // A link to a folder named by the user is a folder like any other.
    void linkedFolderIsExpanded()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("folder"));
        QVERIFY(touch(dir.filePath("folder/a.png")));
        QVERIFY(QFile::link(dir.filePath("folder"), dir.filePath("link")));
        // The result keeps the link's path as it was given, not that of the folder it leads to.
        QCOMPARE(FolderExpansion::expandingFolders({dir.filePath("link")}),
                 QStringList{dir.filePath("link/a.png")});
    }
};

TRIMLET_TEST(FolderExpansionTest)
#include "FolderExpansionTest.moc"
