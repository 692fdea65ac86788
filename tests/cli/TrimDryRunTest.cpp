// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <functional>
#include <optional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace CliFixtures;
using ImageFixtures::writeAll;
using SystemFixtures::kNobody;

namespace {

// Makes a row's files in the folder given; false when it could not.
using Setup = std::function<bool(const QDir& folder)>;

// Who runs the command: the tester, or a user the files are closed to (as
// root, kNobody; else the tester, whom the modes bind already), or one who
// owns none of them (kNobody, which needs root).
enum class Runner { Tester, Other, NotOwner };

// The size and art box used here are what trimmedLine's text describes, so the two must change
// together. A subfolder in name has to exist already.
bool trimmable(const QDir& folder, const QString& name)
{
    return writeFramed(folder.filePath(name), FileType::png(), kSize, kArt);
}

// Ends in a new line, so that a row expecting several images could simply join these strings in
// the order of the paths.
QString trimmedLine(const QString& path)
{
    return path + QStringLiteral(": 96x80 -> 48x32+16+32\n");
}

// Works on root's behalf too after an entry was given away, which lets a setup change owner and
// mode in either order.
bool setMode(const QDir& folder, const QString& name, mode_t mode)
{
    return ::chmod(QFile::encodeName(folder.filePath(name)).constData(), mode) == 0;
}

// The entry at name given to the user Runner::Other runs as, where the
// tests may give it away.
bool giveAway(const QDir& folder, const QString& name)
{
    // Without root nothing can be given away, and nothing needs to be: the run then uses the
    // tester's own account, which the modes bind. So this counts as success.
    if (!SystemFixtures::isRoot())
        return true;
    // lchown changes the entry itself; chown would follow a symbolic link and change its target
    // instead.
    return ::lchown(QFile::encodeName(folder.filePath(name)).constData(), kNobody, kNobody) == 0;
}

// For its life, the trash of the runs is under data/ in folder.
class DataHome
{
public:
    // The old value is saved in the initializer, before the body replaces it.
    explicit DataHome(const QDir& folder) : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        // The rows about the trash rely on this name: they plant a file at data or a closed
        // data/Trash to make trashing fail.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
    }
    // A variable that was unset comes back set but empty, which the XDG base directory rules treat
    // as the same.
    ~DataHome() { qputenv("XDG_DATA_HOME", m_saved); }
    // A copy would put the old value back when it died, while the first object still needs the new
    // one.
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    QByteArray m_saved;
};

} // namespace

// Needed for Setup and Runner to be test columns. Qt wants the macro outside any namespace, hence
// its place after the anonymous one closes.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Runner)

// A dry run says what the real run would, line for line and with its exit
// status, for everything that can be known before writing; and it writes
// nothing, not even a trash folder.
class TrimDryRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every row starts from a.png, b.png and b/a.png, made before its setup runs. The expected
    // texts are those of the real run, with paths relative to the folder it runs in.
    void dryRunTellsWhatTheRunDoes_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Runner>("runner");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString a = trimmedLine("a.png");
        const auto tester = Runner::Tester;

        // An empty Setup means no extra files; the test checks for that before calling it, since
        // calling an empty std::function throws.
        QTest::newRow("new target")
            << Setup() << QStringList{"a.png"} << tester << 0 << a << QString();
        // The failure of a.png doesn't stop b.png from being trimmed, but the exit code is still
        // 1.
        QTest::newRow("target exists")
            << Setup([](const QDir& d) { return writeAll(d.filePath("a-cropped.png"), "x"); })
            << QStringList{"a.png", "b.png"} << tester << 1 << trimmedLine("b.png")
            << "trimlet: a-cropped.png: already exists; use --overwrite to replace it\n";
        QTest::newRow("target exists, --overwrite")
            << Setup([](const QDir& d) { return writeAll(d.filePath("a-cropped.png"), "x"); })
            << QStringList{"--overwrite", "a.png"} << tester << 0 << a << QString();
        QTest::newRow("folder at the target, --overwrite")
            << Setup([](const QDir& d) { return d.mkdir("a-cropped.png"); })
            << QStringList{"--overwrite", "a.png"} << tester << 1 << QString()
            << "trimlet: a-cropped.png: couldn’t write: is a directory\n";
        // The link's target is relative to the folder holding it, so it leads to the b.png that
        // exists there. It is refused for being a link, not for being broken.
        QTest::newRow("link at the target, --overwrite")
            << Setup(
                   [](const QDir& d) { return QFile::link("b.png", d.filePath("a-cropped.png")); })
            << QStringList{"--overwrite", "a.png"} << tester << 1 << QString()
            << "trimlet: a-cropped.png: couldn’t write: is a symbolic link\n";
        // The art fills the whole image, so there is nothing to write and the taken name does no
        // harm: exit code 0, no error.
        QTest::newRow("nothing to trim beside a taken name") << Setup([](const QDir& d) {
            return writeFramed(d.filePath("full.png"), FileType::png(), kSize,
                               QRect({0, 0}, kSize)) &&
                   writeAll(d.filePath("full-cropped.png"), "x");
        }) << QStringList{"full.png"} << tester << 0 << "full.png: unchanged\n"
                                                             << QString();
        // In a dry run no file appears at out/a-cropped.png, so the clash can't be found by
        // looking at the disk; it has to come from the names planned earlier in the run.
        QTest::newRow("two sources, one target")
            << Setup([](const QDir& d) { return d.mkpath("out") && trimmable(d, "b/a.png"); })
            << QStringList{"--output", "out", "a.png", "b/a.png"} << tester << 1 << a
            << "trimlet: out/a-cropped.png: already written in this run; b/a.png not written\n";
        // The two spellings differ as text but mean one file, so comparing the strings alone would
        // miss the repeat.
        QTest::newRow("one source twice, in place")
            << Setup() << QStringList{"--in-place", "a.png", "./a.png"} << tester << 1 << a
            << "trimlet: ./a.png: already written in this run; ./a.png not written\n";
        // Mode 0555 lets the folder be entered and read but not written. Root would pass over it,
        // hence Runner::Other.
        QTest::newRow("output folder closed")
            << Setup([](const QDir& d) { return d.mkdir("out") && setMode(d, "out", 0555); })
            << QStringList{"--output", "out", "a.png"} << Runner::Other << 1 << QString()
            << "trimlet: out/a-cropped.png: couldn’t write: permission denied\n";
        QTest::newRow("source's folder closed, in place")
            << Setup([](const QDir& d) {
                   // The image and its folder both belong to the user, which rules out ownership
                   // as the cause: only the folder's mode is left to refuse the write.
                   return giveAway(d, "b/a.png") && giveAway(d, "b") && setMode(d, "b", 0555);
               })
            << QStringList{"--in-place", "b/a.png"} << Runner::Other << 1 << QString()
            << "trimlet: b/a.png: couldn’t write: permission denied\n";
        // The test gives the user the top folder but not a.png, so a new file could be made there;
        // what fails is giving it the old owner.
        QTest::newRow("source of another owner, in place")
            << Setup() << QStringList{"--in-place", "a.png"} << Runner::NotOwner << 1 << QString()
            << "trimlet: a.png: couldn’t write: couldn’t keep its owner and group: operation not "
               "permitted\n";
        QTest::newRow("trash not made yet")
            << Setup() << QStringList{"--in-place", "--trash", "a.png"} << tester << 0 << a
            << QString();
        // A plain file stands where the data folder should be, so no trash can be made below it.
        // Each image gets its own error.
        QTest::newRow("no trash can be made")
            << Setup([](const QDir& d) { return writeAll(d.filePath("data"), "x"); })
            << QStringList{"--in-place", "--trash", "a.png", "b.png"} << tester << 1 << QString()
            << "trimlet: a.png: can’t be moved to the trash: not a directory; left as it is\n"
               "trimlet: b.png: can’t be moved to the trash: not a directory; left as it is\n";
        QTest::newRow("trash closed")
            << Setup([](const QDir& d) {
                   // a.png is given to the user so that the closed trash folder is the reason for
                   // the refusal, not the image's owner.
                   return d.mkpath("data/Trash") && setMode(d, "data/Trash", 0555) &&
                          giveAway(d, "a.png");
               })
            << QStringList{"--in-place", "--trash", "a.png"} << Runner::Other << 1 << QString()
            << "trimlet: a.png: can’t be moved to the trash: permission denied; left as it is\n";
    }

    // Runs the same command twice, each time in a fresh folder, since the real run changes its
    // files and would spoil a comparison in one folder.
    void dryRunTellsWhatTheRunDoes()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, arguments);
        QFETCH(Runner, runner);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        if (runner == Runner::NotOwner && !SystemFixtures::isRoot())
            QSKIP("Needs root, to run as a user who owns none of the files.");
        // Stays empty for Runner::Other without root: the command then runs as the tester.
        std::optional<uint> user;
        if (runner != Runner::Tester && SystemFixtures::isRoot())
            user = kNobody;
        // QVERIFY can't be used in a lambda that returns a value, so a fixture failure travels
        // back in err, where the comparisons below show it.
        const auto run = [&](bool dry) {
            QTemporaryDir made;
            Run result;
            QDir folder(made.path());
            // The order matters: b must exist before b/a.png, and setup comes after the images
            // because it may close or give away what holds them. The top folder is given away
            // last, with mode 0755 so that its new owner can write in it.
            if (!made.isValid() || !trimmable(folder, "a.png") || !trimmable(folder, "b.png") ||
                !folder.mkdir("b") || !trimmable(folder, "b/a.png") || (setup && !setup(folder)) ||
                (user && (!giveAway(folder, ".") || !setMode(folder, ".", 0755)))) {
                result.err = QStringLiteral("the fixture could not be made");
                return result;
            }
            if (user) {
                if (const QString why = cannotRunAs(*user, made.path()); !why.isEmpty()) {
                    result.err = why;
                    return result;
                }
            }
            const DataHome data(folder);
            // Taken after setup, so the row's own files don't count as written by the dry run.
            const QStringList before = listing(made.path());
            result = trimlet(QStringList{"--trim"} +
                                 (dry ? QStringList{"--dry-run"} : QStringList{}) + arguments,
                             made.path(), user);
            // Added to err, so that a dry run that wrote something fails the comparison with the
            // real run and shows the listing.
            if (dry && listing(made.path()) != before)
                result.err += QStringLiteral("the dry run wrote: ") +
                              listing(made.path()).join(QLatin1Char(' '));
            // Some rows leave folders at mode 0555, whose entries a plain user can't delete until
            // the mode is changed.
            ImageFixtures::removeTree(made.path());
            return result;
        };

        const Run dry = run(true);
        const Run real = run(false);
        // The real run is held to the table first, then the dry run to the real one, so a wrong
        // expectation shows up apart from a dry run that differs. Errors come first because they
        // carry fixture failures.
        QCOMPARE(real.err, err);
        QCOMPARE(real.out, out);
        QCOMPARE(real.exitCode, exitCode);
        QCOMPARE(dry.err, real.err);
        QCOMPARE(dry.out, real.out);
        QCOMPARE(dry.exitCode, real.exitCode);
    }
};

TRIMLET_TEST(TrimDryRunTest)
#include "TrimDryRunTest.moc"
