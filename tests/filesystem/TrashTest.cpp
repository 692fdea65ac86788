// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/Trash.h"

#include "filesystem/AtomicFile.h"
#include "filesystem/FileIdentity.h"
#include "filesystem/NativePath.h"
#include "filesystem/TrashKeeper.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <fcntl.h>
#include <functional>
#include <map>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using ImageFixtures::readAll;
using ImageFixtures::writeAll;

namespace {

// Checks that overwriting a file puts its original in the right trash folder with a matching info
// file, and that restoring brings it back or refuses. The first tests feed tables to the functions
// that choose places, names and field text. The others run a whole cycle: write a file, save over
// it with a keeper, inspect the keeper's entry on disk, then restore with the identity of the file
// as saved. They share a temporary folder and the home trash under XDG_DATA_HOME, both renewed by
// init(). Mounts and environment changes are scoped objects, undone when a test returns early too.
struct Info
{
    // The non-empty lines in file order, header included, so that a test can also notice a line
    // too many.
    QStringList lines;
    std::map<QString, QString> fields;
};

Info readInfo(const QByteArray& path)
{
    Info info;
    const QString text = QString::fromUtf8(readAll(NativePath::fromBytes(path)));
    info.lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : info.lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Splits at the first '=', so a value may contain more of them. The header has none
        // (indexOf gives -1) and stays out of fields.
        if (equals > 0)
            info.fields[line.left(equals)] = line.mid(equals + 1);
    }
    return info;
}

QByteArray bytesOf(const QString& path)
{
    return NativePath::toBytes(path);
}

// Saves bytes over path as the window does: expecting the file read, and
// keeping it with keeper.
WriteResult saveOver(const QString& path, const QByteArray& bytes, AtomicFile::Keeper& keeper)
{
    // The identity is read right here, so whatever path holds at the time of the call counts as
    // expected. A test that needs a change noticed has to take the identity earlier itself.
    return writeAtomically(path, bytes, WriteMode::OverExisting, FileIdentity::withDigest(path),
                           &keeper);
}

// A keeper that plays another program writing the file the moment after
// it was kept, before the new file takes its name.
class ChangingKeeper : public AtomicFile::Keeper
{
public:
    explicit ChangingKeeper(std::function<void()> change) : m_change(std::move(change)) {}
    WriteResult keep(int dir, const QByteArray& folder, const QByteArray& name) override
    {
        // The order matters: the change has to come after the real keeper has made its entry, or
        // the original would not be what was kept. It runs whether or not keeping succeeded.
        WriteResult kept = inner.keep(dir, folder, name);
        m_change();
        return kept;
    }
    // Passed on because the entry belongs to inner; swallowing the call would leave it in the
    // trash.
    void discard() override { inner.discard(); }

    TrashKeeper inner;

private:
    std::function<void()> m_change;
};

// A file system mounted for the test, and gone again with it; needs root.
class Mount
{
public:
    static std::optional<Mount> tmpfs(const QString& at)
    {
        // Without the right to mount, the caller gets no value and can skip its test. The size
        // option caps the volume at 4 MiB.
        if (::mount("none", bytesOf(at).constData(), "tmpfs", 0, "size=4m") != 0)
            return std::nullopt;
        return Mount(at);
    }
    static std::optional<Mount> bind(const QString& from, const QString& at)
    {
        // A bind mount shows the same file system at a second place: st_dev stays equal, yet
        // link() between the two mounts fails with EXDEV. That is the case the copying test needs.
        if (::mount(bytesOf(from).constData(), bytesOf(at).constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            return std::nullopt;
        return Mount(at);
    }
    // Returning the object in an optional moves it. The source's path is emptied so that its
    // destructor does not unmount the volume before the test has used it.
    Mount(Mount&& other) noexcept : m_at(std::exchange(other.m_at, {})) {}
    Mount& operator=(Mount&&) = delete;
    ~Mount()
    {
        // An empty path marks a moved-from object. MNT_DETACH takes the mount out of the tree at
        // once, even if something on it is still open.
        if (!m_at.isEmpty())
            ::umount2(bytesOf(m_at).constData(), MNT_DETACH);
    }

private:
    explicit Mount(QString at) : m_at(std::move(at)) {}
    QString m_at;
};

QString homeTrashDir()
{
    // XDG_DATA_HOME must name a folder that belongs to the test run, because init() deletes the
    // Trash below it with all its contents. It is read on each call, so a Variable in scope
    // changes the result.
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
}

QStringList entriesIn(const QString& folder)
{
    // Hidden entries are listed so that leftover dot files show up too. A folder that does not
    // exist gives an empty list, just like an empty one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Sets an environment variable, or unsets it for a null value, for the
// object's life.
class Variable
{
public:
    // The old value is saved before the body changes it. Null and empty differ here: QByteArray()
    // unsets the variable, while "" sets it to nothing.
    Variable(const char* name, const QByteArray& value)
        : m_name(name), m_saved(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Variable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object; string literals do.
    const char* m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

class TrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test starts from an empty home trash.
        QDir(homeTrashDir()).removeRecursively();
        // Replacing the QTemporaryDir deletes the previous test's folder, so files are still there
        // when a test's own scoped objects clean up.
        dir.emplace();
        QVERIFY(dir->isValid());
    }

    void homeTrashFollowsDataHome_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("set") << QByteArray("/data") << QByteArray("/data/Trash");
        // A null QByteArray stands for the unset variable; the home folder then supplies the
        // default location.
        QTest::newRow("unset") << QByteArray() << QByteArray("/home/u/.local/share/Trash");
        // Relative values are to be ignored, as if unset.
        QTest::newRow("relative") << QByteArray("data") << QByteArray("/home/u/.local/share/Trash");
    }

    void homeTrashFollowsDataHome()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, expected);
        QCOMPARE(Trash::homeTrash(dataHome, "/home/u"), expected);
    }

    void placeFollowsTheDevice_data()
    {
        QTest::addColumn<int>("fileDevice");
        QTest::addColumn<QByteArray>("topdir");
        QTest::addColumn<bool>("sharedUsable");
        QTest::addColumn<QList<QByteArray>>("expected");
        // The test passes 7 as the home trash's device, so a file on 7 goes there even though a
        // volume and a usable shared trash are given as well. Device 9 is any other volume.
        QTest::newRow("home's file system")
            << 7 << QByteArray("/mnt/usb") << true << QList<QByteArray>{"/h/Trash"};
        // The order is part of the result: the shared trash comes first and the user's own folder
        // second. 1000 is the user id passed in.
        QTest::newRow("volume with shared trash")
            << 9 << QByteArray("/mnt/usb") << true
            << QList<QByteArray>{"/mnt/usb/.Trash/1000", "/mnt/usb/.Trash-1000"};
        QTest::newRow("volume without one")
            << 9 << QByteArray("/mnt/usb") << false << QList<QByteArray>{"/mnt/usb/.Trash-1000"};
        QTest::newRow("root file system")
            << 9 << QByteArray("/") << false << QList<QByteArray>{"/.Trash-1000"};
        QTest::newRow("volume not found") << 9 << QByteArray() << false << QList<QByteArray>{};
    }

    void placeFollowsTheDevice()
    {
        QFETCH(int, fileDevice);
        QFETCH(QByteArray, topdir);
        QFETCH(bool, sharedUsable);
        QFETCH(QList<QByteArray>, expected);
        QList<QByteArray> dirs;
        for (const Trash::Place& place :
             Trash::places(dev_t(fileDevice), 7, "/h/Trash", topdir, sharedUsable, 1000)) {
            dirs << place.dir;
            // Only the home trash has no topdir. That is what later decides between an absolute
            // and a relative path in the info file.
            QCOMPARE(place.topdir.isEmpty(), fileDevice == 7);
        }
        QCOMPARE(dirs, expected);
    }

    // The volume's top folder is where the device changes on the way up.
    void topdirFromTheMountTable_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("expected");
        // Going up, photos/2026, photos and usb are on device 2 and /mnt is on 1, so the last
        // folder still on 2 is the top.
        QTest::newRow("deep in a volume")
            << QByteArray("/mnt/usb/photos/2026") << QByteArray("/mnt/usb");
        QTest::newRow("the volume's top") << QByteArray("/mnt/usb") << QByteArray("/mnt/usb");
        // Here /mnt and / share device 1, and the walk ends at the root for want of a parent.
        QTest::newRow("root file system") << QByteArray("/mnt") << QByteArray("/");
        // The table has no entry for /locked, so the walk cannot look past it and settles for the
        // last folder it could read, /locked/in.
        QTest::newRow("below an unreadable folder")
            << QByteArray("/locked/in/here") << QByteArray("/locked/in");
    }

    void topdirFromTheMountTable()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, expected);
        const std::map<QByteArray, dev_t> devices{{"/", 1},
                                                  {"/mnt", 1},
                                                  {"/mnt/usb", 2},
                                                  {"/mnt/usb/photos", 2},
                                                  {"/mnt/usb/photos/2026", 2},
                                                  {"/locked/in", 1},
                                                  {"/locked/in/here", 1}};
        // Stands in for asking the file system, with no value for a folder that cannot be read.
        const auto deviceOf = [&](const QByteArray& path) -> std::optional<dev_t> {
            const auto found = devices.find(path);
            return found == devices.end() ? std::nullopt : std::optional(found->second);
        };
        QCOMPARE(Trash::topdirOf(folder, deviceOf), expected);
    }

    void pathFieldIsEncoded_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("topdir");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("home trash, absolute")
            << QByteArray("/home/u/a b.png") << QByteArray() << QByteArray("/home/u/a%20b.png");
        // The volume's prefix and its slash go, and the rest is encoded byte by byte: the two
        // UTF-8 bytes of ä become %C3%A4. The percent sign itself becomes %25, or decoding would
        // be ambiguous. Slashes stay.
        QTest::newRow("volume, relative")
            << QByteArray("/mnt/usb/photos/\xc3\xa4#1%.png") << QByteArray("/mnt/usb")
            << QByteArray("photos/%C3%A4%231%25.png");
        // The root already ends in a slash, so just that one character is removed, not a further
        // one.
        QTest::newRow("root volume")
            << QByteArray("/srv/a.png") << QByteArray("/") << QByteArray("srv/a.png");
        // The path starts with the text /mnt/usb but is not in that folder. A bare prefix
        // comparison would wrongly cut it to "stick/a.png".
        QTest::newRow("not under the volume")
            << QByteArray("/mnt/usbstick/a.png") << QByteArray("/mnt/usb")
            << QByteArray("/mnt/usbstick/a.png");
    }

    void pathFieldIsEncoded()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, topdir);
        QFETCH(QByteArray, expected);
        QCOMPARE(Trash::pathField(path, topdir), expected);
    }

    void infoTextHasTheFields()
    {
        const QDateTime deleted(QDate(2026, 3, 4), QTime(5, 6, 7));
        // The path arrives already encoded and must go in unchanged; encoding it again would turn
        // %20 into %2520.
        QCOMPARE(Trash::infoText("/a%20b.png", deleted),
                 QByteArray("[Trash Info]\nPath=/a%20b.png\nDeletionDate=2026-03-04T05:06:07\n"));
    }

    // A name may have 255 bytes, and ".trashinfo" takes 10, which leaves 245. The long name has
    // 244 bytes and would have 246 with ".2", so one two-byte character goes: 238 + 6 = 244.
    // Attempt n adds the number n + 1, and attempt 0 adds none.
    void namesStayUniqueAndShort_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first") << QByteArray("a.png") << 0 << QByteArray("a.png");
        QTest::newRow("second") << QByteArray("a.png") << 1 << QByteArray("a.2.png");
        QTest::newRow("no extension") << QByteArray("scan") << 2 << QByteArray("scan.3");
        // A leading dot does not start an extension, so the number goes at the end and not before
        // "hidden".
        QTest::newRow("dot file") << QByteArray(".hidden") << 1 << QByteArray(".hidden.2");
        // 120 two-byte characters: cut on a character, leaving room for
        // ".trashinfo".
        QTest::newRow("long") << QByteArray(120, 'x').replace("x", "\xc3\xa4") + ".png" << 1
                              << QByteArray(119, 'x').replace("x", "\xc3\xa4") + ".2.png";
        // Not UTF-8: no character to keep whole, so cut where it must be.
        QTest::newRow("continuation bytes only")
            << QByteArray(255, '\x80') << 0 << QByteArray(245, '\x80');
        // 243 bytes and the two of ".2" fill the 245 exactly.
        QTest::newRow("continuation bytes only, second")
            << QByteArray(255, '\x80') << 1 << QByteArray(243, '\x80') + ".2";
    }

    void namesStayUniqueAndShort()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, attempt);
        QFETCH(QByteArray, expected);
        const QByteArray candidate = Trash::candidateName(name, attempt);
        QCOMPARE(candidate, expected);
        QVERIFY(candidate.size() + qsizetype(sizeof ".trashinfo") - 1 <= 255);
    }

    // A save keeps the very file it replaces in the home trash, with an
    // info file a file manager reads, and a restore puts it back.
    void saveKeepsTheOriginalAndRestoreReturnsIt()
    {
        const QString path = dir->filePath(QStringLiteral("my photo ä.png"));
        QVERIFY(writeAll(path, "original bytes"));
        // In the trash layout this file caches the sizes of trashed folders. A plain file has no
        // line in it, so the save must leave it byte for byte as it was.
        const QString sizes = homeTrashDir() + QStringLiteral("/directorysizes");
        QVERIFY(QDir().mkpath(homeTrashDir()));
        QVERIFY(writeAll(sizes, "4096 1700000000 folder\n"));
        struct stat before;
        QCOMPARE(::stat(bytesOf(path).constData(), &before), 0);
        // One second early, and another is allowed when comparing, because DeletionDate holds
        // whole seconds: a save at 10.9 is recorded as 10 and must not seem to predate the start.
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

        TrashKeeper keeper;
        QVERIFY(saveOver(path, "trimmed bytes", keeper).has_value());
        QCOMPARE(readAll(path), QByteArray("trimmed bytes"));
        QVERIFY(keeper.entry());
        const Trash::Entry entry = *keeper.entry();
        QCOMPARE(entry.file, bytesOf(homeTrashDir() + "/files/my photo ä.png"));
        QCOMPARE(entry.info, bytesOf(homeTrashDir() + "/info/my photo ä.png.trashinfo"));
        QCOMPARE(readAll(NativePath::fromBytes(entry.file)), QByteArray("original bytes"));
        // A hard link: the trash holds the original's inode itself.
        struct stat kept;
        QCOMPARE(::stat(entry.file.constData(), &kept), 0);
        // Needs the temporary folder and the home trash on one file system; a hard link is
        // impossible otherwise.
        QCOMPARE(kept.st_ino, before.st_ino);

        const Info info = readInfo(entry.info);
        QCOMPARE(info.lines.size(), 3);
        QCOMPARE(info.lines.first(), QStringLiteral("[Trash Info]"));
        // The info file names the real location, while the temporary folder may be reached through
        // a link. The new file is at path by now, so the canonical path is not empty.
        const QByteArray absolute = bytesOf(QFileInfo(path).canonicalFilePath());
        QCOMPARE(info.fields.at("Path"), QString::fromLatin1(absolute.toPercentEncoding("/")));
        QVERIFY(info.fields.at("Path").contains(QStringLiteral("my%20photo%20%C3%A4.png")));
        const QDateTime deleted = QDateTime::fromString(info.fields.at("DeletionDate"),
                                                        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        QVERIFY(deleted.isValid());
        QVERIFY(deleted >= started.addSecs(-1) && deleted <= QDateTime::currentDateTime());
        QCOMPARE(readAll(sizes), QByteArray("4096 1700000000 folder\n"));

        // Taken after the save: restore() is given the identity of the file that should now be at
        // path, so that it replaces that one and no later version.
        const auto written = FileIdentity::withDigest(path);
        QVERIFY(written);
        QCOMPARE(Trash::restore(entry, *written).kind, Trash::Restored::Kind::Done);
        QCOMPARE(readAll(path), QByteArray("original bytes"));
        QVERIFY(!QFileInfo::exists(NativePath::fromBytes(entry.file)));
        QVERIFY(!QFileInfo::exists(NativePath::fromBytes(entry.info)));
    }

    // The longest name that is no UTF-8 still goes to the trash, under a
    // name of its own.
    void longNameThatIsNoTextIsKept()
    {
        // 255 bytes is the usual limit for a name. Since ".trashinfo" has to fit behind it, the
        // trash must use a shorter one, and 0x80 alone is never valid UTF-8.
        const QByteArray name(255, '\x80');
        const QString path = dir->filePath(NativePath::fromBytes(name));
        // By its bytes: Qt cannot open a name that is no UTF-8.
        const int fd = ::open(bytesOf(path).constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "original", 8), ssize_t(8));
        QCOMPARE(::close(fd), 0);
        // Declared before the guard, which uses it: locals are destroyed in reverse order, so the
        // keeper is still alive when the guard runs.
        TrashKeeper keeper;
        // Nor can QTemporaryDir remove it, nor what the trash made of it.
        const auto removing = qScopeGuard([&] {
            ::unlink(bytesOf(path).constData());
            keeper.discard();
        });
        const WriteResult result = saveOver(path, "trimmed", keeper);
        QVERIFY2(result.has_value(), result ? "" : qPrintable(result.error().reason()));
        QVERIFY(keeper.entry());
        struct stat kept;
        QCOMPARE(::stat(keeper.entry()->file.constData(), &kept), 0);
        // The 8 bytes of "original"; the new content has 7, so the size tells them apart.
        QCOMPARE(kept.st_size, off_t(8));
        QCOMPARE(::stat(keeper.entry()->info.constData(), &kept), 0);
    }

    // Another program's file at the name in the trash keeps it.
    void takenNamesAreLeftAlone()
    {
        const QString path = dir->filePath(QStringLiteral("a.png"));
        QVERIFY(writeAll(path, "mine"));
        QVERIFY(QDir().mkpath(homeTrashDir() + "/info"));
        QVERIFY(QDir().mkpath(homeTrashDir() + "/files"));
        QVERIFY(writeAll(homeTrashDir() + "/info/a.png.trashinfo", "theirs"));
        QVERIFY(writeAll(homeTrashDir() + "/files/a.2.png", "orphan"));

        TrashKeeper keeper;
        QVERIFY(saveOver(path, "new", keeper).has_value());
        QVERIFY(keeper.entry());
        // The first try, a.png, fails on the info file already there. The second, a.2.png, fails
        // on the orphan in files, although no info file has that name. The third is free in both
        // folders.
        QCOMPARE(keeper.entry()->file, bytesOf(homeTrashDir() + "/files/a.3.png"));
        QCOMPARE(readAll(homeTrashDir() + "/info/a.png.trashinfo"), QByteArray("theirs"));
        QCOMPARE(readAll(homeTrashDir() + "/files/a.2.png"), QByteArray("orphan"));
        // An info file made for the second try must not stay behind, or it would give the orphan a
        // path it never came from.
        QVERIFY(!QFileInfo::exists(homeTrashDir() + "/info/a.2.png.trashinfo"));
        QCOMPARE(readAll(homeTrashDir() + "/files/a.3.png"), QByteArray("mine"));
    }

    // Another program writing the file just after it was kept keeps its
    // version, and the trash keeps nothing of ours.
    void changeAfterKeepingLeavesNoEntry_data()
    {
        QTest::addColumn<bool>("timeSetBack");
        QTest::newRow("rewritten") << false;
        // "theirs!!" has 8 bytes like "original", so size shows the change in neither row; with
        // the time set back, that gives no hint either.
        QTest::newRow("same size, time set back") << true;
    }

    void changeAfterKeepingLeavesNoEntry()
    {
        QFETCH(bool, timeSetBack);
        const QString path = dir->filePath(QStringLiteral("a.png"));
        QVERIFY(writeAll(path, "original"));
        const auto expected = FileIdentity::withDigest(path);
        // A QVERIFY that fails in here returns from the lambda alone: the failure is recorded, but
        // the save and the checks after it still run.
        ChangingKeeper keeper([&] {
            if (timeSetBack) {
                QVERIFY(SystemFixtures::editKeepingTimes(path, "theirs!!"));
                return;
            }
            // In place, as an editor saving over its own file does.
            QFile file(path);
            // ReadWrite does not truncate or replace the file, so the inode stays the same. The
            // trash entry is a hard link to that inode, which means this write changes the kept
            // bytes too and the entry no longer holds the original.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write("theirs!!");
        });
        const WriteResult result =
            writeAtomically(path, "trimmed", WriteMode::OverExisting, expected, &keeper);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().kind(), Failure::Kind::ChangedOnDisk);
        QCOMPARE(readAll(path), QByteArray("theirs!!"));
        QCOMPARE(entriesIn(homeTrashDir() + "/files"), QStringList());
        QCOMPARE(entriesIn(homeTrashDir() + "/info"), QStringList());
    }

    // Where the trash cannot be made, nothing is replaced, and the result
    // says why.
    void unkeepableOriginalIsNotReplaced()
    {
        const QString path = dir->filePath(QStringLiteral("a.png"));
        QVERIFY(writeAll(path, "original"));
        const SystemFixtures::UnusableTrash unusable(dir->filePath(QStringLiteral("plain file")));
        QVERIFY(unusable.made());

        TrashKeeper keeper;
        const WriteResult result = saveOver(path, "trimmed", keeper);
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().kind(), Failure::Kind::OriginalNotKept);
        // ENOTDIR is what the system reports when a path leads through a plain file as if it were
        // a folder.
        QCOMPARE(result.error().reason(), systemErrorText(ENOTDIR));
        QCOMPARE(readAll(path), QByteArray("original"));
        QVERIFY(!keeper.entry());
        // The exact list also rules out a temporary file left beside the original.
        QCOMPARE(entriesIn(dir->path()), (QStringList{"a.png", "plain file"}));
    }

    // The user's own folders may be reached through a link, as where /home
    // is one to var/home; a link in the trash below them is still refused.
    void homeReachedThroughALinkKeepsTheOriginal_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expectedTrash");
        // Paths are relative to the temporary folder, which the test puts in front. A null data
        // home leaves the variable unset, and an empty expected trash means the save has to fail.
        QTest::newRow("data home is a link")
            << QByteArray("link/data") << QByteArray() << QStringLiteral("real/data/Trash");
        QTest::newRow("data home below a link") << QByteArray("link/data/deeper") << QByteArray()
                                                << QStringLiteral("real/data/deeper/Trash");
        QTest::newRow("home is a link, no data home")
            << QByteArray() << QByteArray("link") << QStringLiteral("real/.local/share/Trash");
        // Here the folder called Trash is the link, to real/elsewhere, while the data home above
        // it is a real folder.
        QTest::newRow("trash itself is a link")
            << QByteArray("real/linked trash") << QByteArray() << QString();
    }

    void homeReachedThroughALinkKeepsTheOriginal()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, expectedTrash);
        const QString real = dir->filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real + "/data"));
        QVERIFY(QFile::link(real, dir->filePath(QStringLiteral("link"))));
        QVERIFY(QDir().mkpath(real + "/elsewhere"));
        QVERIFY(QDir().mkpath(real + "/linked trash"));
        QVERIFY(QFile::link(real + "/elsewhere", real + "/linked trash/Trash"));
        const QByteArray base = bytesOf(dir->path()) + '/';
        const Variable dataVariable("XDG_DATA_HOME",
                                    dataHome.isNull() ? QByteArray() : base + dataHome);
        // Where a row gives no home, HOME points nowhere, so falling back to it by mistake would
        // not find a usable trash.
        const Variable homeVariable("HOME",
                                    home.isNull() ? QByteArray("/nonexistent") : base + home);
        const QString path = dir->filePath(QStringLiteral("a.png"));
        QVERIFY(writeAll(path, "original"));

        TrashKeeper keeper;
        const WriteResult result = saveOver(path, "trimmed", keeper);
        if (expectedTrash.isEmpty()) {
            QVERIFY(!result.has_value());
            QCOMPARE(result.error().kind(), Failure::Kind::OriginalNotKept);
            QCOMPARE(readAll(path), QByteArray("original"));
            // The refusal must come before anything is created through the link.
            QCOMPARE(entriesIn(real + "/elsewhere"), QStringList());
            return;
        }
        QVERIFY2(result.has_value(), result ? "" : qPrintable(result.error().reason()));
        QVERIFY(keeper.entry());
        // The entry is expected with its links resolved, so link/data appears as real/data.
        // Resolving the expected path also covers links leading to the temporary folder.
        const QString trash = QFileInfo(dir->filePath(expectedTrash)).canonicalFilePath();
        QCOMPARE(NativePath::fromBytes(keeper.entry()->file), trash + "/files/a.png");
        QCOMPARE(readAll(trash + "/files/a.png"), QByteArray("original"));
        QVERIFY(QFileInfo::exists(trash + "/info/a.png.trashinfo"));
        QCOMPARE(Trash::restore(*keeper.entry(), *FileIdentity::withDigest(path)).kind,
                 Trash::Restored::Kind::Done);
        QCOMPARE(readAll(path), QByteArray("original"));
    }

    // Undoing asks for the file as saved and for the entry as kept.
    void restoreRefuses_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("expected");
        QTest::newRow("saved file changed") << "change" << int(Trash::Restored::Kind::Changed);
        QTest::newRow("saved file gone") << "remove" << int(Trash::Restored::Kind::Changed);
        QTest::newRow("entry restored elsewhere")
            << "take entry" << int(Trash::Restored::Kind::Gone);
        QTest::newRow("entry replaced by another")
            << "replace entry" << int(Trash::Restored::Kind::Gone);
    }

    void restoreRefuses()
    {
        QFETCH(QString, what);
        QFETCH(int, expected);
        const QString path = dir->filePath(QStringLiteral("a.png"));
        QVERIFY(writeAll(path, "original"));
        TrashKeeper keeper;
        QVERIFY(saveOver(path, "trimmed", keeper).has_value());
        const Trash::Entry entry = *keeper.entry();
        // Taken before the file is tampered with below, so it describes the file as saved. Reading
        // it later would make the edited version look expected.
        const auto written = FileIdentity::withDigest(path);
        const QString kept = NativePath::fromBytes(entry.file);
        if (what == "change")
            QVERIFY(writeAll(path, "edited later"));
        else if (what == "remove")
            QVERIFY(QFile::remove(path));
        else if (what == "take entry")
            QVERIFY(QFile::rename(kept, dir->filePath(QStringLiteral("elsewhere.png"))));
        else if (what == "replace entry")
            QVERIFY(QFile::remove(kept) && writeAll(kept, "another"));
        // The state after tampering, with a missing file read as empty. A refused restore must
        // leave it so: if the saved file was removed, putting "original" there would fail the
        // comparison below.
        const QByteArray atPath = QFileInfo::exists(path) ? readAll(path) : QByteArray();

        QCOMPARE(int(Trash::restore(entry, *written).kind), expected);
        QCOMPARE(QFileInfo::exists(path) ? readAll(path) : QByteArray(), atPath);
    }

    // A file on another file system goes to that volume's own trash, with
    // its path relative to the volume.
    void otherVolumeHasItsOwnTrash_data()
    {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QString>("expectedTrash");
        QTest::newRow("no shared trash") << "none"
                                         << ".Trash-%1";
        // The shared .Trash counts only if it is a real folder with the sticky bit, which keeps
        // users from removing each other's entries. In the other rows the user's own .Trash-%1 is
        // used, %1 being the user id.
        QTest::newRow("shared trash with sticky bit") << "sticky"
                                                      << ".Trash/%1";
        QTest::newRow("shared trash without sticky bit") << "plain"
                                                         << ".Trash-%1";
        QTest::newRow("shared trash is a link") << "link"
                                                << ".Trash-%1";
    }

    void otherVolumeHasItsOwnTrash()
    {
        QFETCH(QString, shared);
        QFETCH(QString, expectedTrash);
        const QString volume = dir->filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkpath(volume));
        // Stays mounted until the test returns, which is before init() deletes the folder it is
        // mounted on.
        const auto mount = Mount::tmpfs(volume);
        if (!mount)
            QSKIP("No second file system: mounting one needs root (CAP_SYS_ADMIN).");
        if (shared == "sticky" || shared == "plain") {
            QVERIFY(QDir().mkpath(volume + "/.Trash"));
            // Set with chmod, as the umask would take bits away at creation. The leading 1 in
            // 01777 is the sticky bit.
            QCOMPARE(
                ::chmod(bytesOf(volume + "/.Trash").constData(), shared == "sticky" ? 01777 : 0777),
                0);
        } else if (shared == "link") {
            QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(dir->filePath(QStringLiteral("elsewhere")), volume + "/.Trash"));
        }
        QVERIFY(QDir().mkpath(volume + "/photos"));
        const QString path = volume + "/photos/a b.png";
        QVERIFY(writeAll(path, "original"));

        TrashKeeper keeper;
        QVERIFY(saveOver(path, "trimmed", keeper).has_value());
        QVERIFY(keeper.entry());
        const QString trash = volume + '/' + expectedTrash.arg(::geteuid());
        QCOMPARE(NativePath::fromBytes(keeper.entry()->file), trash + "/files/a b.png");
        QCOMPARE(readAll(trash + "/files/a b.png"), QByteArray("original"));
        const Info info = readInfo(keeper.entry()->info);
        // Relative to the volume's top, so the entry still fits when the volume is mounted
        // elsewhere.
        QCOMPARE(info.fields.at("Path"), QStringLiteral("photos/a%20b.png"));
        // Neither group nor others may read the folder, since it holds the user's deleted files.
        QCOMPARE(QFileInfo(trash).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QVERIFY(!QFileInfo::exists(homeTrashDir() + "/files/a b.png"));

        QCOMPARE(Trash::restore(*keeper.entry(), *FileIdentity::withDigest(path)).kind,
                 Trash::Restored::Kind::Done);
        QCOMPARE(readAll(path), QByteArray("original"));
    }

    // A second mount of the home trash's own file system cannot take a hard
    // link: the original is copied there, and copied back on restore.
    void otherMountOfTheSameFileSystemCopies()
    {
        const QString source = dir->filePath(QStringLiteral("source"));
        const QString bound = dir->filePath(QStringLiteral("bound"));
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(bound));
        struct stat home;
        QVERIFY(QDir().mkpath(homeTrashDir()));
        QCOMPARE(::stat(bytesOf(homeTrashDir()).constData(), &home), 0);
        struct stat here;
        QCOMPARE(::stat(bytesOf(source).constData(), &here), 0);
        // With differing devices the file would belong to another volume's trash, and the case of
        // equal devices on separate mounts would not arise.
        if (here.st_dev != home.st_dev)
            QSKIP("The temporary folder is not on the home trash's file system.");
        const auto mount = Mount::bind(source, bound);
        if (!mount)
            QSKIP("No second mount: bind-mounting needs root (CAP_SYS_ADMIN).");
        const QString path = bound + "/a.png";
        QVERIFY(writeAll(path, "original"));
        QCOMPARE(::chmod(bytesOf(path).constData(), 0640), 0);

        TrashKeeper keeper;
        QVERIFY(saveOver(path, "trimmed", keeper).has_value());
        QVERIFY(keeper.entry());
        // The equal device number selects the home trash although the file lies on another mount.
        QCOMPARE(NativePath::fromBytes(keeper.entry()->file), homeTrashDir() + "/files/a.png");
        QCOMPARE(readAll(homeTrashDir() + "/files/a.png"), QByteArray("original"));
        QCOMPARE(QFileInfo(homeTrashDir() + "/files/a.png").permissions(),
                 QFileInfo(path).permissions());

        QCOMPARE(Trash::restore(*keeper.entry(), *FileIdentity::withDigest(path)).kind,
                 Trash::Restored::Kind::Done);
        QCOMPARE(readAll(path), QByteArray("original"));
        QCOMPARE(entriesIn(homeTrashDir() + "/files"), QStringList());
        QCOMPARE(entriesIn(homeTrashDir() + "/info"), QStringList());
    }

    // A copy into the trash (where no hard link can be made) is whole under
    // its name or not there at all, whenever the run stops: while its bytes
    // are written the name is free, and a copy that fails leaves nothing.
    void copyIsWholeOrAbsent_data()
    {
        QTest::addColumn<int>("failAtChunk");
        // Chunks are counted from 1, so 0 never matches and the copy runs through.
        QTest::newRow("copied") << 0;
        QTest::newRow("fails halfway") << 2;
    }

    void copyIsWholeOrAbsent()
    {
        QFETCH(int, failAtChunk);
        const QString path = dir->filePath(QStringLiteral("a.png"));
        // Three chunks of the copy.
        QByteArray original(5 << 19, Qt::Uninitialized);
        // Fills the uninitialised buffer with values that depend on the position: byte 1 is 7 and
        // byte 4096 is 1, so neighbouring blocks of 4096 bytes differ.
        for (qsizetype i = 0; i < original.size(); ++i)
            original[i] = char(i * 7 + i / 4096);
        QVERIFY(writeAll(path, original));
        QCOMPARE(::chmod(bytesOf(path).constData(), 0640), 0);
        const QString files = homeTrashDir() + "/files";
        int chunks = 0;
        QStringList seen;
        // The hook is called once for each chunk and returns false to make the copy fail there.
        // With it set, the trash is expected to copy even though a hard link would be possible
        // here.
        Trash::copyForTests([&] {
            ++chunks;
            // filter() matches parts of names, so a temporary name that contains a.png would be
            // caught as well.
            seen << entriesIn(files).filter(QStringLiteral("a.png"));
            return chunks != failAtChunk;
        });
        // The hook outlasts the keeper and refers to this function's locals. Clearing it on every
        // way out, failed checks included, stops later tests from calling it with dangling
        // references.
        const auto resetting = qScopeGuard([] { Trash::copyForTests({}); });

        TrashKeeper keeper;
        const WriteResult result = saveOver(path, "trimmed", keeper);
        QCOMPARE(seen, QStringList());
        // For a failure at chunk 2 the count must be exactly 2: the copy stops there and is not
        // tried again.
        QCOMPARE(chunks, failAtChunk == 0 ? 3 : failAtChunk);
        if (failAtChunk != 0) {
            QVERIFY(!result.has_value());
            QCOMPARE(result.error().kind(), Failure::Kind::OriginalNotKept);
            QCOMPARE(readAll(path), original);
            QCOMPARE(entriesIn(files), QStringList());
            QCOMPARE(entriesIn(homeTrashDir() + "/info"), QStringList());
            return;
        }
        QVERIFY(result.has_value());
        QVERIFY(keeper.entry());
        QCOMPARE(NativePath::fromBytes(keeper.entry()->file), files + "/a.png");
        QCOMPARE(entriesIn(files), QStringList{"a.png"});
        QCOMPARE(readAll(files + "/a.png"), original);
        QCOMPARE(QFileInfo(files + "/a.png").permissions(), QFileInfo(path).permissions());
        QVERIFY(SystemFixtures::statOf(files + "/a.png").st_ino !=
                SystemFixtures::statOf(path).st_ino);
    }

private:
    // Optional so that init() can swap in a fresh folder for each test; the last one goes with the
    // test object.
    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(TrashTest)
#include "TrashTest.moc"
