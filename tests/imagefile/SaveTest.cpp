// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/AtomicFile.h"
#include "filesystem/FileIdentity.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "SystemFixtures.h"
#include "TestRunner.h"
#include "WritableType.h"

#include <algorithm>
#include <csignal>
#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <sys/file.h>
#include <sys/xattr.h>

using ImageFixtures::readAll;
using ImageFixtures::writeAll;

// Checks how images and raw bytes reach the disk: the format and quality written, the types that
// may be written, and what stands at a name after a write that succeeds, fails or is killed. Most
// tests set a folder up, write through ImageFile::save, writeAtomically or copyAtomically, then
// compare bytes, metadata and often the whole folder listing, so that a leftover temporary file
// fails them too. Others drive AtomicFile by hand, open, write, commit, to change the folder
// between two steps. What needs a second user or a killed process runs in a child, which hands
// back only a status.
Q_DECLARE_METATYPE(WriteMode)
Q_DECLARE_METATYPE(AtomicFile::Temporary)

using namespace SystemFixtures;

namespace {

// The extended attribute name of path, or a null array when it has none.
QByteArray attribute(const QString& path, const char* name)
{
    const QByteArray file = QFile::encodeName(path);
    // With no buffer and a size of 0 the call only reports how long the value is. The l form looks
    // at a link itself and not at what it points to.
    const ssize_t size = ::lgetxattr(file.constData(), name, nullptr, 0);
    if (size < 0)
        return {};
    QByteArray value(size, Qt::Uninitialized);
    const ssize_t read = ::lgetxattr(file.constData(), name, value.data(), size_t(size));
    // A value that changed its length between the two calls gives a null array too, not a
    // half-filled one.
    return read == size ? value : QByteArray();
}

// The names of the extended attributes path has, sorted because the kernel promises no order, so
// that the lists taken before and after a save can be compared directly. A failed call and a file
// without attributes both give an empty list.
QList<QByteArray> attributeNames(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    // 64 KiB is the most Linux returns for a list of names, so one call is enough and its size
    // need not be asked first.
    QByteArray names(65536, Qt::Uninitialized);
    const ssize_t size = ::llistxattr(file.constData(), names.data(), size_t(names.size()));
    // Every name ends in a zero byte. The last one is cut off before splitting, as it would add an
    // empty name: "a\0b\0" has 4 bytes, and the first 3 split into "a" and "b".
    QList<QByteArray> list = size > 0 ? names.left(size - 1).split('\0') : QList<QByteArray>();
    std::sort(list.begin(), list.end());
    return list;
}

// A POSIX access list as the kernel keeps it in system.posix_acl_access:
// the owner, one more user, the group, the mask and the others.
QByteArray accessList(uid_t user)
{
    // One entry is 8 bytes: tag and permissions share the first 32-bit number, the id is the
    // second. On a little-endian machine entry(0x02, 4, user) begins with the bytes 02 00 04 00,
    // the tag and then the permissions, each 16 bits wide.
    const auto entry = [](quint16 tag, quint16 permissions, quint32 id) {
        QByteArray bytes;
        for (const quint32 part : {quint32(tag) | quint32(permissions) << 16, id})
            bytes += QByteArray(reinterpret_cast<const char*>(&part), sizeof part);
        return bytes;
    };
    constexpr quint32 kVersion = 2;
    // Stands in the entries that name nobody. Of the five, only the one for the additional user
    // carries a real id.
    constexpr quint32 kNoId = 0xffffffff;
    // The kernel refuses a list whose tags are out of this order, or one that names a user but has
    // no mask. The result is 4 + 5 * 8 = 44 bytes. With such a list the group bits of the file's
    // mode show the mask, so 6, 4 and 0 appear as 0640.
    return QByteArray(reinterpret_cast<const char*>(&kVersion), sizeof kVersion) +
           entry(0x01, 6, kNoId) + entry(0x02, 4, user) + entry(0x04, 4, kNoId) +
           entry(0x10, 4, kNoId) + entry(0x20, 0, kNoId);
}

} // namespace

class SaveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the other tests, so they can use the shared folder
    // without checking it again.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void writesTheRequestedFormat_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QByteArray>("qtFormat");
        // JPEG and WebP are marked as lossy, so for them the test compares the format and the size
        // but not the pixels.
        QTest::addColumn<bool>("lossless");
        QTest::newRow("png") << "public.png" << QByteArray("png") << true;
        QTest::newRow("jpeg") << "public.jpeg" << QByteArray("jpeg") << false;
        QTest::newRow("tiff") << "public.tiff" << QByteArray("tiff") << true;
        QTest::newRow("bmp") << "com.microsoft.bmp" << QByteArray("bmp") << true;
        QTest::newRow("webp") << "org.webmproject.webp" << QByteArray("webp") << false;
    }

    void writesTheRequestedFormat()
    {
        QFETCH(QString, identifier);
        QFETCH(QByteArray, qtFormat);
        QFETCH(bool, lossless);
        const auto type = FileType::fromIdentifier(identifier);
        QVERIFY(type);
        // The extension names another format on purpose: it is never looked at.
        const QString path = dir.filePath(identifier + ".gif");
        const QImage source = ImageFixtures::sample(12, 10, QImage::Format_RGB32);
        QVERIFY(ImageFile::save(source, path, *type));
        QCOMPARE(formatOf(path), qtFormat);
        // QImage's comparison also compares the pixel format, and a reader may hand back another
        // layout than the one saved, so both sides are brought to RGB32 first.
        const QImage back = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(back.size(), source.size());
        if (lossless)
            QCOMPARE(back, source);
    }

    // Encodes the same image with Qt's own writer into memory and expects the saved file to match
    // byte for byte. A change of the quality or of another encoder setting shows up here even when
    // the picture looks the same.
    void jpegIsWrittenAtQuality92()
    {
        const QImage source = ImageFixtures::sample(64, 48, QImage::Format_RGB32);
        QByteArray expected;
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        QVERIFY(writer.write(source));

        const QString path = dir.filePath("q.jpg");
        QVERIFY(ImageFile::save(source, path, FileType::jpeg()));
        QCOMPARE(readAll(path), expected);
    }

    // The requested type is kept when the list holds it. Otherwise the answer is PNG, even when
    // the list is empty and so does not hold PNG either.
    void writableTypeRules_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QStringList>("writable");
        QTest::addColumn<QString>("expected");
        const QStringList all{"public.png", "public.jpeg", "public.tiff"};
        QTest::newRow("writable itself") << "public.tiff" << all << "public.tiff";
        QTest::newRow("not writable") << "org.webmproject.webp" << all << "public.png";
        QTest::newRow("jpeg, only png writable")
            << "public.jpeg" << QStringList{"public.png"} << "public.png";
        QTest::newRow("nothing writable") << "public.heic" << QStringList{} << "public.png";
    }

    void writableTypeRules()
    {
        QFETCH(QString, requested);
        QFETCH(QStringList, writable);
        QFETCH(QString, expected);
        // The identifier is dereferenced unchecked, so a new row needs one that FileType knows,
        // whether or not the type can be written.
        QCOMPARE(
            ImageFile::writableType(*FileType::fromIdentifier(requested), writable).identifier(),
            expected);
    }

    // Compares identifiers, so a type that is added to the accepted ones but cannot be written
    // fails here, with its identifier in the message.
    void everyAcceptedTypeIsWritable()
    {
        const QStringList writable = ImageFile::writableIdentifiers();
        for (const FileType& type : ImageFile::acceptedTypes())
            QVERIFY2(writable.contains(type.identifier()), qPrintable(type.identifier()));
    }

    void replacesAnExistingFile()
    {
        const QString path = dir.filePath("replace.png");
        // The old bytes decode to no image, so the size read back below can only come from the new
        // file.
        QVERIFY(ImageFixtures::writeAll(path, "old content that is no image"));
        QVERIFY(ImageFile::save(ImageFixtures::sample(5, 5), path, FileType::png()));
        QCOMPARE(QImage(path).size(), QSize(5, 5));
    }

    // Three targets that cannot be written: the parent folder does not exist, the target itself is
    // a folder, or the parent is a regular file.
    void failuresLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("inside a missing folder") << "missing/out.png";
        QTest::newRow("a folder") << "afolder";
        QTest::newRow("a file where a folder should be") << "plainfile/out.png";
    }

    void failuresLeaveTheOldFile()
    {
        QFETCH(QString, relativePath);
        // mkpath() also succeeds when the folder is already there, which it is from the second row
        // on, as the rows share one folder.
        QVERIFY(QDir(dir.path()).mkpath("afolder"));
        QVERIFY(ImageFixtures::writeAll(dir.filePath("plainfile"), "keep me"));
        const QString path = dir.filePath(relativePath);
        QVERIFY(!ImageFile::save(ImageFixtures::sample(5, 5), path, FileType::png()));
        QVERIFY(QFileInfo(dir.filePath("afolder")).isDir());
        QCOMPARE(readAll(dir.filePath("plainfile")), QByteArray("keep me"));
        // Looks for hidden files and names ending in .tmp only, because the shared folder also
        // holds the files other tests saved.
        QCOMPARE(QDir(dir.path()).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void failedEncodeLeavesTheOldFileByteForByte()
    {
        const QString path = dir.filePath("precious.png");
        const QByteArray before = "precious bytes";
        QVERIFY(ImageFixtures::writeAll(path, before));
        // Taken before the save, since the shared folder may already hold other tests' files. The
        // listing afterwards must be the same, whatever it contains.
        const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
        // A null image has no pixels to encode. The reason checked below shows that the save
        // stopped at encoding and not at some later step on the disk.
        const WriteResult result = ImageFile::save(QImage(), path, FileType::png());
        QVERIFY(!result);
        QVERIFY(result.error().reason().startsWith("couldn’t encode"));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
    }

    // What stands at the name before the write, and whether each mode writes
    // there. A link's own file is never touched, and a dangling one's is
    // never created.
    void whatEachModeReplaces_data()
    {
        QTest::addColumn<WriteMode>("mode");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<bool>("written");
        const struct
        {
            const char* name;
            WriteMode mode;
        } modes[] = {{"create new", WriteMode::CreateNew},
                     {"replace file", WriteMode::CreateOrReplaceFile},
                     {"replace entry", WriteMode::CreateOrReplaceEntry}};
        for (const auto& [name, mode] : modes) {
            // CreateNew writes only where nothing stands. CreateOrReplaceFile also replaces a
            // regular file but refuses a link, and CreateOrReplaceEntry replaces the link itself.
            // A folder is refused in all three modes, which makes 3 * 5 = 15 rows.
            const bool replacesFiles = mode != WriteMode::CreateNew;
            const bool replacesLinks = mode == WriteMode::CreateOrReplaceEntry;
            QTest::addRow("%s, nothing", name) << mode << "nothing" << true;
            QTest::addRow("%s, file", name) << mode << "file" << replacesFiles;
            QTest::addRow("%s, link", name) << mode << "link" << replacesLinks;
            QTest::addRow("%s, dangling link", name) << mode << "dangling link" << replacesLinks;
            QTest::addRow("%s, folder", name) << mode << "folder" << false;
        }
    }

    void whatEachModeReplaces()
    {
        QFETCH(WriteMode, mode);
        QFETCH(QString, standing);
        QFETCH(bool, written);
        QTemporaryDir here;
        const QString path = here.filePath("out.png");
        const QString other = here.filePath("other.png");
        // The file the "link" row points at. It is there in every row and must keep its bytes, so
        // a write that followed the link would be noticed.
        QVERIFY(writeAll(other, "someone else’s"));
        if (standing == "file")
            QVERIFY(writeAll(path, "old"));
        else if (standing == "link")
            QVERIFY(QFile::link(other, path));
        else if (standing == "dangling link")
            QVERIFY(QFile::link(here.filePath("nowhere.png"), path));
        else if (standing == "folder")
            QVERIFY(QDir(here.path()).mkdir("out.png"));

        const WriteResult result = writeAtomically(path, "new", mode);
        QCOMPARE(bool(result), written);
        if (!result)
            QVERIFY(!result.error().reason().isEmpty());
        QCOMPARE(readAll(other), QByteArray("someone else’s"));
        QVERIFY(!QFileInfo::exists(here.filePath("nowhere.png")));
        if (written) {
            // Where a link stood, the name must now hold a regular file: the link was replaced,
            // not written through.
            QVERIFY(!QFileInfo(path).isSymLink());
            QCOMPARE(readAll(path), QByteArray("new"));
        } else if (standing == "file") {
            QCOMPARE(readAll(path), QByteArray("old"));
        } else if (standing.endsWith("link")) {
            QVERIFY(QFileInfo(path).isSymLink());
        }
        // These are the rows in which CreateNew meets a file or a link, so result is a failure and
        // its error may be read. A folder is left out because the test only asks that it fails
        // with some reason.
        if (mode == WriteMode::CreateNew && standing != "nothing" && standing != "folder") {
            QCOMPARE(result.error().kind(), Failure::Kind::AlreadyExists);
            QCOMPARE(result.error().errorNumber(), EEXIST);
        }
        // Nothing else: no temporary file, no file where a link pointed.
        QCOMPARE(
            QDir(here.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"other.png", "out.png"}));
    }

    // The bytes, not the name, are the file: a name taken between the check
    // and the link is not replaced.
    void newFileNeverReplacesANameTakenWhileWriting_data()
    {
        QTest::addColumn<AtomicFile::Temporary>("temporary");
        QTest::newRow("unnamed") << AtomicFile::Temporary::Unnamed;
        QTest::newRow("named") << AtomicFile::Temporary::Named;
    }

    void newFileNeverReplacesANameTakenWhileWriting()
    {
        QFETCH(AtomicFile::Temporary, temporary);
        QTemporaryDir here;
        const QString path = here.filePath("out.png");
        AtomicFile file(path, WriteMode::CreateNew, temporary);
        // The name is still free here, so open() succeeds. The other file takes it only after our
        // bytes are written, which leaves commit() as the one step that can notice.
        QVERIFY(file.open());
        file.write("new");
        QVERIFY(writeAll(path, "came first"));
        const WriteResult result = file.commit();
        QVERIFY(!result);
        QCOMPARE(result.error().kind(), Failure::Kind::AlreadyExists);
        QCOMPARE(result.error().errorNumber(), EEXIST);
        QCOMPARE(readAll(path), QByteArray("came first"));
        // The AtomicFile still exists at this point, so a named temporary file must have been
        // removed by the failed commit() itself and not by the destructor.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.png"});
    }

    // Another program writes the file while ours is being written: as
    // editors save (a new file renamed over it), or in place. Its version
    // stays, and the commit says so; a file it removed is written again.
    void fileChangedWhileWritingIsKept_data()
    {
        QTest::addColumn<AtomicFile::Temporary>("temporary");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        for (const auto& [name, temporary] : {std::pair{"unnamed", AtomicFile::Temporary::Unnamed},
                                              std::pair{"named", AtomicFile::Temporary::Named}}) {
            QTest::addRow("%s, nothing", name) << temporary << "nothing" << true;
            QTest::addRow("%s, replaced", name) << temporary << "replaced" << false;
            QTest::addRow("%s, rewritten", name) << temporary << "rewritten" << false;
            QTest::addRow("%s, edited, times kept", name) << temporary << "edited" << false;
            // A changed mode is no new version of the content, so the write goes ahead. A removed
            // file leaves nothing to protect, so it is written too.
            QTest::addRow("%s, mode changed", name) << temporary << "mode" << true;
            QTest::addRow("%s, removed", name) << temporary << "removed" << true;
        }
    }

    void fileChangedWhileWritingIsKept()
    {
        QFETCH(AtomicFile::Temporary, temporary);
        QFETCH(QString, change);
        QFETCH(bool, written);
        QTemporaryDir here;
        const QString path = here.filePath("a.png");
        QVERIFY(writeAll(path, "old"));
        QVERIFY(ageModifiedTime(path));
        // Taken before anything is written: this is the version the caller believes it is
        // replacing. The digest matters for the "edited" row, where "old" and "new" have the same
        // length and the times are kept, so neither size nor modified time gives the edit away.
        const auto identity = FileIdentity::withDigest(path);
        QVERIFY(identity);
        QVERIFY(!identity->digest.isEmpty());

        AtomicFile file(path, WriteMode::OverExisting, temporary);
        file.expect(*identity);
        QVERIFY(file.open());
        file.write("ours");
        if (change == "replaced") {
            // Written beside the target and renamed over it, so the path now leads to a different
            // file. The rename also takes the helper name away, which the listing at the end
            // relies on.
            QVERIFY(writeAll(here.filePath(".a.tmp"), "theirs"));
            QCOMPARE(::rename(QFile::encodeName(here.filePath(".a.tmp")).constData(),
                              QFile::encodeName(path).constData()),
                     0);
        } else if (change == "rewritten") {
            QVERIFY(writeAll(path, "new"));
        } else if (change == "edited") {
            QVERIFY(editKeepingTimes(path, "new"));
        } else if (change == "mode") {
            QVERIFY(changeMode(path, 0444));
        } else if (change == "removed") {
            QVERIFY(QFile::remove(path));
        }
        const WriteResult result = file.commit();
        QCOMPARE(bool(result), written);
        // Ties the kind of failure to the row: a refused write must fail with ChangedOnDisk and
        // not for another reason, and a write that went through must not report it.
        QCOMPARE(!result && result.error().kind() == Failure::Kind::ChangedOnDisk, !written);
        // The mode was changed after open(), so the new file has to carry the mode found at commit
        // time, not the one the old file had when writing began.
        if (change == "mode")
            QCOMPARE(statOf(path).st_mode & 07777, mode_t(0444));
        if (written)
            QCOMPARE(readAll(path), QByteArray("ours"));
        else
            QCOMPARE(readAll(path), change == "replaced" ? QByteArray("theirs") : "new");
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.png"});
    }

    // A copy is of the file expected, whole, or nothing is written. The
    // source spans several reads, so the chunks must join up.
    void copiesOnlyTheExpectedFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("copied");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("replaced") << "replaced" << false;
        QTest::newRow("rewritten") << "rewritten" << false;
        QTest::newRow("a folder now") << "folder" << false;
    }

    void copiesOnlyTheExpectedFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, copied);
        QTemporaryDir here;
        const QString source = here.filePath("a.jpg");
        const QString target = here.filePath("b.jpg");
        QByteArray bytes;
        // 3 MiB and 17 bytes, so the last read is a short one. The i / 251 term shifts the
        // pattern, which repeats only after 251 * 256 = 64256 bytes. Neighbouring chunks of 64 KiB
        // or 1 MiB therefore differ, and one that is swapped, doubled or lost changes the result.
        for (int i = 0; i < (3 << 20) + 17; ++i)
            bytes += char(i * 7 + i / 251);
        QVERIFY(writeAll(source, bytes));
        QVERIFY(ageModifiedTime(source));
        const auto identity = FileIdentity::of(source);
        QVERIFY(identity);
        if (change == "replaced") {
            // The replacement holds the very same bytes and is still refused: what is expected is
            // that file, not merely that content.
            QVERIFY(writeAll(here.filePath(".a.tmp"), bytes));
            QCOMPARE(::rename(QFile::encodeName(here.filePath(".a.tmp")).constData(),
                              QFile::encodeName(source).constData()),
                     0);
        } else if (change == "rewritten") {
            // toUpper() changes bytes but not their number, so the size alone cannot reveal the
            // rewrite.
            QVERIFY(writeAll(source, bytes.toUpper()));
        } else if (change == "folder") {
            QVERIFY(QFile::remove(source));
            QVERIFY(QDir(here.path()).mkdir("a.jpg"));
        }

        const WriteResult result = copyAtomically(source, target, WriteMode::CreateNew, identity);
        QCOMPARE(result.has_value(), copied);
        if (!copied)
            QCOMPARE(result.error().kind(), Failure::Kind::ChangedOnDisk);
        if (copied)
            QCOMPARE(readAll(target), bytes);
        QStringList files{"a.jpg", "b.jpg"};
        // The listing below counts regular files only. Once a.jpg has become a folder it no longer
        // appears, so nothing is expected in that case.
        if (!copied)
            files = change == "folder" ? QStringList() : QStringList{"a.jpg"};
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), files);
    }

    // While the bytes are written the folder shows nothing new (the file has
    // no name yet); once given up, nothing of it is left, named or not.
    void temporaryFileLeavesNothing_data()
    {
        QTest::addColumn<AtomicFile::Temporary>("temporary");
        QTest::addColumn<WriteMode>("mode");
        QTest::newRow("unnamed, over a file")
            << AtomicFile::Temporary::Unnamed << WriteMode::OverExisting;
        QTest::newRow("unnamed, new") << AtomicFile::Temporary::Unnamed << WriteMode::CreateNew;
        QTest::newRow("named, over a file")
            << AtomicFile::Temporary::Named << WriteMode::OverExisting;
        QTest::newRow("named, new") << AtomicFile::Temporary::Named << WriteMode::CreateNew;
    }

    void temporaryFileLeavesNothing()
    {
        QFETCH(AtomicFile::Temporary, temporary);
        QFETCH(WriteMode, mode);
        QTemporaryDir here;
        const QString keep = here.filePath("keep.png");
        QVERIFY(writeAll(keep, "old"));
        const QString path = mode == WriteMode::OverExisting ? keep : here.filePath("new.png");
        // Also contains "." and "..", which does no harm, as the same filter is used for every
        // listing this one is compared with.
        const QStringList before = QDir(here.path()).entryList(QDir::AllEntries | QDir::Hidden);
        {
            // The inner block ends without commit(), so the destructor has to give the write up.
            // The listing after the block shows what it leaves behind.
            AtomicFile file(path, mode, temporary);
            QVERIFY(file.open());
            file.write(QByteArray(100000, 'x'));
            QStringList during = before;
            if (temporary == AtomicFile::Temporary::Named) {
                QVERIFY(!file.temporaryName().isEmpty());
                // The temporary name must stay short whatever the target is called. One such as
                // .trimlet-held0001, the pattern used further down, has 9 + 8 = 17 characters.
                QVERIFY(file.temporaryName().size() < 20);
                during << file.temporaryName();
                // entryList() returns its names sorted, so the appended temporary name has to be
                // moved to its place before the two lists can be equal.
                during.sort();
            } else {
                QCOMPARE(file.temporaryName(), QString());
            }
            QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::Hidden), during);
        }
        QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QCOMPARE(readAll(keep), QByteArray("old"));
    }

    // Where a file system has no unnamed files, the named stand-in ends the
    // same way: the new bytes at the name, its mode kept, nothing else left.
    void namedTemporaryCommits_data()
    {
        QTest::addColumn<WriteMode>("mode");
        QTest::addColumn<bool>("existing");
        QTest::newRow("over existing") << WriteMode::OverExisting << true;
        QTest::newRow("replace file") << WriteMode::CreateOrReplaceFile << true;
        QTest::newRow("create new") << WriteMode::CreateNew << false;
    }

    void namedTemporaryCommits()
    {
        QFETCH(WriteMode, mode);
        QFETCH(bool, existing);
        QTemporaryDir here;
        const QString path = here.filePath("photo.png");
        if (existing) {
            QVERIFY(writeAll(path, "old"));
            // An unusual mode on purpose: others may read but the group may not. A new file would
            // hardly get it from the umask, so finding it afterwards means it was carried over.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0604), 0);
        }
        AtomicFile file(path, mode, AtomicFile::Temporary::Named);
        QVERIFY(file.open());
        file.write("new");
        QVERIFY(file.commit());
        // After the commit the temporary name has become the target's, so there is none left to
        // report or to remove.
        QCOMPARE(file.temporaryName(), QString());
        QCOMPARE(readAll(path), QByteArray("new"));
        if (existing)
            QCOMPARE(statOf(path).st_mode & 07777, mode_t(0604));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.png"});
    }

    // A process killed in the middle of a write leaves the old file and no
    // temporary file.
    void killedWriteLeavesTheOldFileAndNothingElse()
    {
        QTemporaryDir here;
        const QString path = here.filePath("photo.png");
        QVERIFY(writeAll(path, "old"));
        // SIGKILL cannot be caught, so no destructor runs in the child and nothing there can tidy
        // up. The mode of the temporary file is left to AtomicFile's default. The child returns 1
        // if open() failed and 2 if it outlived the signal, so the -1 expected below is neither.
        const int status = inChild([&path] {
            AtomicFile file(path, WriteMode::OverExisting);
            if (!file.open())
                return 1;
            file.write(QByteArray(1 << 20, 'x'));
            ::raise(SIGKILL);
            return 2;
        });
        QCOMPARE(status, -1);
        QCOMPARE(
            QDir(here.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"photo.png"});
        QCOMPARE(readAll(path), QByteArray("old"));
    }

    // A writer killed while its temporary file has a name (where a file
    // system has no unnamed files, or in the moment before the rename)
    // leaves it behind; the next write into that folder removes it. One a
    // live writer holds, and whatever only looks like one, stays.
    void leftoversOfKilledWritersAreRemoved()
    {
        QTemporaryDir here;
        const QString path = here.filePath("photo.png");
        QVERIFY(writeAll(path, "old"));
        const int status = inChild([&path] {
            // Named is asked for explicitly, since a temporary file without a name would vanish
            // with the process and leave nothing to clean up.
            AtomicFile file(path, WriteMode::OverExisting, AtomicFile::Temporary::Named);
            if (!file.open())
                return 1;
            file.write("half");
            ::raise(SIGKILL);
            return 2;
        });
        QCOMPARE(status, -1);
        const QDir folder(here.path());
        const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // Makes sure there is a leftover at all. Without it the check at the end would pass even
        // if nothing had been removed.
        QCOMPARE(folder.entryList({".trimlet-*"}, filter).size(), 1);

        // Locked, as every live writer's file is.
        QVERIFY(writeAll(here.filePath(".trimlet-held0001"), "live"));
        // flock() belongs to the open file and not to the process, so the write below, which runs
        // in this same process, still meets the lock when it opens the file anew. held has to stay
        // open until the end of the test, as closing it releases the lock.
        QFile held(here.filePath(".trimlet-held0001"));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
        // Named like ours but no regular file, or not quite named like ours.
        QVERIFY(folder.mkdir(".trimlet-folder01"));
        QVERIFY(QFile::link(path, here.filePath(".trimlet-linkabcd")));
        QVERIFY(writeAll(here.filePath(".trimlet-notes.txt"), "mine"));
        // Eight characters after the dash, like the names that count as ours, but capitals. The
        // notes file above differs by its dot and its ninth character.
        QVERIFY(writeAll(here.filePath(".trimlet-ABCDEFGH"), "mine"));
        QStringList expected{".trimlet-ABCDEFGH", ".trimlet-folder01",  ".trimlet-held0001",
                             ".trimlet-linkabcd", ".trimlet-notes.txt", "photo.png"};
        if (isRoot()) {
            // Another user's.
            QVERIFY(writeAll(here.filePath(".trimlet-theirs01"), "theirs"));
            QCOMPARE(::chown(QFile::encodeName(here.filePath(".trimlet-theirs01")).constData(),
                             kNobody, kNobody),
                     0);
            expected << ".trimlet-theirs01";
            expected.sort();
        }

        QVERIFY(writeAtomically(path, "new", WriteMode::OverExisting));
        QCOMPARE(readAll(path), QByteArray("new"));
        // The killed child's file is not in expected, so this proves its removal as well as the
        // survival of the others. QDir::Name alone sorts by case, which puts ABCDEFGH first, as in
        // the list above and as sort() does.
        QCOMPARE(folder.entryList(filter, QDir::Name), expected);
        QCOMPARE(readAll(here.filePath(".trimlet-held0001")), QByteArray("live"));
    }

    // Saving over a file keeps who owns it and who may read it.
    void replacingKeepsModeOwnerAndGroup_data()
    {
        QTest::addColumn<WriteMode>("mode");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("otherOwner");
        for (const auto& [name, mode] :
             {std::pair{"over existing", WriteMode::OverExisting},
              std::pair{"replace file", WriteMode::CreateOrReplaceFile},
              std::pair{"replace entry", WriteMode::CreateOrReplaceEntry}}) {
            QTest::addRow("%s, 0640 of another user", name) << mode << 0640 << true;
            // A read-only file can still be replaced, because renaming over it needs the right to
            // write in the folder and not in the file.
            QTest::addRow("%s, 0444", name) << mode << 0444 << false;
            QTest::addRow("%s, 0600", name) << mode << 0600 << false;
        }
    }

    void replacingKeepsModeOwnerAndGroup()
    {
        QFETCH(WriteMode, mode);
        QFETCH(int, permissions);
        QFETCH(bool, otherOwner);
        if (otherOwner && !isRoot())
            QSKIP("Giving a file to another user needs root.");
        QTemporaryDir here;
        const QString path = here.filePath("theirs.png");
        QVERIFY(writeAll(path, "old"));
        QVERIFY(setOwnership(path, mode_t(permissions), otherOwner));
        const Ownership before = ownershipOf(path);
        QCOMPARE(before.permissions, mode_t(permissions));
        // The old file keeps its inode until the new one takes its name, so the new file cannot
        // have been given the same number by chance.
        const ino_t file = statOf(path).st_ino;

        QVERIFY(ImageFile::save(ImageFixtures::sample(3, 3), path, FileType::png(), {}, mode));
        QCOMPARE(QImage(path).size(), QSize(3, 3));
        QVERIFY(statOf(path).st_ino != file); // replaced, not rewritten in place
        QCOMPARE(ownershipOf(path), before);
    }

    // Saving over a file keeps its extended attributes, and with them its
    // access list, where the file system holds them.
    void replacingKeepsExtendedAttributes_data()
    {
        QTest::addColumn<WriteMode>("mode");
        QTest::newRow("over existing") << WriteMode::OverExisting;
        QTest::newRow("replace file") << WriteMode::CreateOrReplaceFile;
        QTest::newRow("replace entry") << WriteMode::CreateOrReplaceEntry;
    }

    void replacingKeepsExtendedAttributes()
    {
        QFETCH(WriteMode, mode);
        QTemporaryDir here;
        const QString path = here.filePath("tagged.png");
        QVERIFY(writeAll(path, "old"));
        const QByteArray file = QFile::encodeName(path);
        // The length is given because the value has a zero byte in the middle: 4 + 1 + 5 = 10.
        // Copying it as a C string would stop after "kept".
        const QByteArray value("kept\0value", 10);
        if (::setxattr(file.constData(), "user.trimlet.note", value.constData(),
                       size_t(value.size()), 0) != 0)
            QSKIP("The temporary folder's file system holds no user attributes.");
        // An attribute without a value is easily lost by code that takes a size of 0 for a missing
        // one.
        QCOMPARE(::setxattr(file.constData(), "user.trimlet.empty", "", 0, 0), 0);
        const QByteArray list = accessList(kNobody);
        // Not every file system takes an access list, so the outcome is remembered and the list is
        // compared at the end only if it was stored.
        const bool withList = ::setxattr(file.constData(), "system.posix_acl_access",
                                         list.constData(), size_t(list.size()), 0) == 0;
        const QList<QByteArray> names = attributeNames(path);
        // Read after the access list is set, because storing the list also changes the mode bits.
        const Ownership before = ownershipOf(path);

        QVERIFY(ImageFile::save(ImageFixtures::sample(3, 3), path, FileType::png(), {}, mode));
        QCOMPARE(QImage(path).size(), QSize(3, 3));
        QCOMPARE(attributeNames(path), names);
        QCOMPARE(attribute(path, "user.trimlet.note"), value);
        // QByteArray treats a null and an empty array as equal, so this line alone would accept a
        // missing attribute. The comparison of the names above is what shows it is still there.
        QCOMPARE(attribute(path, "user.trimlet.empty"), QByteArray(""));
        if (withList)
            QCOMPARE(attribute(path, "system.posix_acl_access"), list);
        QCOMPARE(ownershipOf(path), before);
    }

    // Someone who may write in the folder but cannot give the new file the
    // old one's owner does not replace it.
    void ownerThatCannotBeKeptLeavesTheFile()
    {
        if (!isRoot())
            QSKIP("Needs root, to act as two users.");
        QTemporaryDir here;
        // One hexadecimal digit each for owner, current user, group and others, so the folder
        // becomes 0777. It has no sticky bit, which would by itself keep another user from
        // renaming over root's file.
        QVERIFY(QFile::setPermissions(here.path(), QFileDevice::Permissions(0x7777)));
        const QString path = here.filePath("roots.png");
        QVERIFY(writeAll(path, "old"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6666)));

        const int status = inChild(
            [&path] {
                const WriteResult result = writeAtomically(path, "new", WriteMode::OverExisting);
                // Besides the error number the reason must mention the owner, so a refusal for
                // some other cause does not pass. The child turns the verdict into a status, 0 for
                // the expected failure.
                return !result && result.error().errorNumber() == EPERM &&
                               result.error().reason().contains("owner")
                           ? 0
                           : 1;
            },
            kNobody);
        QCOMPARE(status, 0);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(statOf(path).st_uid, uid_t(0));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"roots.png"});
    }

    // The longest name a file system allows, saved over and created.
    void longestNames_data()
    {
        QTest::addColumn<WriteMode>("mode");
        QTest::newRow("over existing") << WriteMode::OverExisting;
        QTest::newRow("create new") << WriteMode::CreateNew;
    }

    void longestNames()
    {
        QFETCH(WriteMode, mode);
        QTemporaryDir here;
        // 255 bytes, with two-byte characters in it.
        const QString name = QString(120, QChar(0xe9)) + QString(11, 'a') + ".png";
        // 120 * 2 + 11 + 4 = 255. A temporary name made by adding to the target's would be too
        // long for the file system, so both modes must do without one.
        QCOMPARE(QFile::encodeName(name).size(), 255);
        const QString path = here.filePath(name);
        if (mode == WriteMode::OverExisting)
            QVERIFY(writeAll(path, "old"));
        QVERIFY(ImageFile::save(ImageFixtures::sample(5, 4), path, FileType::png(), {}, mode));
        QCOMPARE(QImage(path).size(), QSize(5, 4));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void readOnlyFolderLeavesNothing()
    {
        if (!isRoot())
            QSKIP("Needs root, to act as a user the folder is closed to.");
        QTemporaryDir here;
        QVERIFY(writeAll(here.filePath("keep.png"), "old"));
        // Becomes 0555: the folder can be listed and entered, but no name in it can be added,
        // replaced or removed. Root is not bound by these bits, which is why the writes run as
        // another user.
        QVERIFY(QFile::setPermissions(here.path(), QFileDevice::Permissions(0x5555)));
        const QString keep = here.filePath("keep.png");
        const QString fresh = here.filePath("new.png");
        const int status = inChild(
            [&] {
                const WriteResult over = writeAtomically(keep, "new", WriteMode::OverExisting);
                const WriteResult created = writeAtomically(fresh, "new", WriteMode::CreateNew);
                // Both writes must fail with EACCES, the one over a file and the one to a new
                // name. A single wrong outcome makes the status 1.
                return !over && over.error().errorNumber() == EACCES && !created &&
                               created.error().errorNumber() == EACCES
                           ? 0
                           : 1;
            },
            kNobody);
        QCOMPARE(status, 0);
        QCOMPARE(readAll(keep), QByteArray("old"));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.png"});
    }

    void keepsPermissions()
    {
        const QString path = dir.filePath("perms.png");
        QVERIFY(ImageFile::save(ImageFixtures::sample(4, 4), path, FileType::png()));
        // This is 0640. Unlike the test with another owner, this one needs no root, and it passes
        // no mode, so it covers what a plain save does.
        const auto perms =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, perms));
        QVERIFY(ImageFile::save(ImageFixtures::sample(6, 6), path, FileType::png()));
        // Mask out the "user" bits, which repeat the owner's for the current user.
        QCOMPARE(QFile::permissions(path) & 0x7077, perms);
    }

    // Without a mode, save() follows the link and replaces the file behind it, unlike
    // CreateOrReplaceFile, which refuses a link, and CreateOrReplaceEntry, which replaces it. The
    // second image is 7 by 3 and the first 4 by 4, so the size tells which save reached the
    // target.
    void writesThroughASymbolicLink()
    {
        const QString target = dir.filePath("target.png");
        const QString link = dir.filePath("link.png");
        QVERIFY(ImageFile::save(ImageFixtures::sample(4, 4), target, FileType::png()));
        QVERIFY(QFile::link(target, link));
        QVERIFY(ImageFile::save(ImageFixtures::sample(7, 3), link, FileType::png()));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(QImage(target).size(), QSize(7, 3));
    }

    void colourProfileSurvives_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("png") << "public.png";
        QTest::newRow("jpeg") << "public.jpeg";
        QTest::newRow("tiff") << "public.tiff";
        QTest::newRow("webp") << "org.webmproject.webp";
    }

    void colourProfileSurvives()
    {
        QFETCH(QString, identifier);
        QImage source = ImageFixtures::sample(8, 8, QImage::Format_RGB32);
        // A profile other than the common sRGB, so a reader that falls back to sRGB when the file
        // has none cannot pass by luck.
        source.setColorSpace(QColorSpace::DisplayP3);
        const QString path = dir.filePath("profile-" + identifier);
        QVERIFY(ImageFile::save(source, path, *FileType::fromIdentifier(identifier)));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        // Checked on its own so that a profile that was lost fails here, and one that was altered
        // fails on the next line. The pixels are not compared, so the lossy formats can take part.
        QVERIFY(loaded->image.colorSpace().isValid());
        QCOMPARE(loaded->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

private:
    // Shared by the tests that make no folder of their own, and kept from one test to the next. A
    // new test that writes here needs file names no other one uses, and must not leave hidden or
    // .tmp files, which failuresLeaveTheOldFile() would count.
    QTemporaryDir dir;
};

TRIMLET_TEST(SaveTest)
#include "SaveTest.moc"
