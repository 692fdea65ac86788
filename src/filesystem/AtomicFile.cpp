// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/AtomicFile.h"

#include "filesystem/ChunkedRead.h"
#include "filesystem/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
// Tries at a free temporary name before giving up; a clash is already rare.
constexpr int kNameAttempts = 64;

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The path with every symbolic link at its last component followed, so a
// link the user opened keeps pointing at the file that receives the new
// content. Links among the folders on the way are the kernel's to follow.
QByteArray followLinks(QByteArray path, int& error)
{
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            error = errno;
            return {};
        }
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    error = ELOOP;
    return {};
}

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr QByteArrayView kTemporaryPrefix = ".trimlet-";
constexpr qsizetype kRandomLetters = 8;

// Short, so a target name of 255 bytes still leaves room, and never made from
// the target's own name.
QByteArray randomName()
{
    QByteArray name = kTemporaryPrefix.toByteArray();
    for (int i = 0; i < kRandomLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
    return name;
}

bool isTemporaryName(QByteArrayView name)
{
    if (name.size() != kTemporaryPrefix.size() + kRandomLetters ||
        !name.startsWith(kTemporaryPrefix))
        return false;
    const QByteArrayView letters(kLetters, sizeof(kLetters) - 1);
    return std::all_of(name.begin() + kTemporaryPrefix.size(), name.end(),
                       [&](char c) { return letters.contains(c); });
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether this process has yet to look for leftovers in the folder open at
// dir; each folder is looked into once, however many files go there.
bool firstLookInto(int dir, const QByteArray& folder)
{
    struct stat st;
    if (::fstat(dir, &st) != 0)
        return false;
    static std::mutex mutex;
    static std::set<std::tuple<dev_t, ino_t, QByteArray>> seen;
    const std::lock_guard lock(mutex);
    return seen.emplace(st.st_dev, st.st_ino, folder).second;
}

// Removes the temporary files that writers killed halfway left in the
// folder open at dir, as far as it can prove them leftovers: named as ours,
// regular files of this user, and not locked, which every live writer's
// are for as long as they exist. A name that meanwhile came to stand for
// another file is left alone.
void removeLeftovers(int dir)
{
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!isTemporaryName(entry->d_name) ||
            (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN))
            continue;
        const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameInode(held, named))
            ::unlinkat(dir, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

// An unnamed file is linked through /proc/self/fd, or without /proc by
// descriptor, which needs a privilege only root has as a rule; where neither
// works the named temporary serves.
bool canLinkUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
    return can;
}

// Makes the renames made so far in the folder open at dir durable, with
// as few fsyncs of the folder as the writers running at once allow: a
// writer waits for an fsync that began after its rename, and only starts
// one of its own when none did. Files of one batch written side by side
// then share their folder's flush, and none returns before its name is on
// the disk.
void syncRenames(int dir)
{
    struct stat st;
    if (::fstat(dir, &st) != 0)
        return;
    struct Folder
    {
        std::uint64_t asked = 0;  // renames that want a flush
        std::uint64_t synced = 0; // renames a finished flush covered
        bool flushing = false;
    };
    static std::mutex mutex;
    static std::condition_variable changed;
    static std::map<std::pair<dev_t, ino_t>, Folder> folders;
    std::unique_lock lock(mutex);
    Folder& folder = folders[{st.st_dev, st.st_ino}];
    const std::uint64_t mine = ++folder.asked;
    while (folder.synced < mine) {
        if (folder.flushing) {
            changed.wait(lock);
            continue;
        }
        folder.flushing = true;
        const std::uint64_t covered = folder.asked;
        lock.unlock();
        ::fsync(dir);
        lock.lock();
        folder.synced = std::max(folder.synced, covered);
        folder.flushing = false;
        changed.notify_all();
    }
}

} // namespace

QString systemErrorText(int error)
{
    char buffer[256];
    QString text = QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

AtomicFile::AtomicFile(const QString& path, WriteMode mode, Temporary temporary)
    : m_path(NativePath::toBytes(path)), m_mode(mode), m_temporary(temporary)
{}

AtomicFile::AtomicFile(int dir, const QByteArray& folder, const QByteArray& name, WriteMode mode,
                       Temporary temporary)
    : m_mode(mode), m_temporary(temporary), m_folder(folder), m_name(name),
      m_dir(::fcntl(dir, F_DUPFD_CLOEXEC, 0)), m_dirGiven(true)
{}

QString AtomicFile::temporaryName() const
{
    return NativePath::fromBytes(m_temporaryName);
}

AtomicFile::~AtomicFile()
{
    removeTemporaryName();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_dir >= 0)
        ::close(m_dir);
}

WriteResult AtomicFile::fail(int error, QString reason)
{
    return Failure(Failure::Kind::NotWritable,
                   reason.isEmpty() ? systemErrorText(error) : std::move(reason), error);
}

WriteResult AtomicFile::refuse(QString reason)
{
    return Failure(Failure::Kind::Refused, std::move(reason));
}

WriteResult AtomicFile::taken()
{
    return Failure(Failure::Kind::AlreadyExists, tr("already exists"), EEXIST);
}

WriteResult AtomicFile::changed()
{
    return Failure(Failure::Kind::ChangedOnDisk, tr("changed on disk"));
}

// The target's folder opened and the target checked against the mode and
// what is expected of it: what a write must find before it makes anything.
WriteResult AtomicFile::reachTarget()
{
    if (WriteResult opened = m_dirGiven ? takeFolder() : openFolder(); !opened)
        return opened;
    if (WriteResult checked = checkTarget(); !checked)
        return checked;
    // Not worth encoding and writing for a file already replaced.
    return confirmExpected();
}

WriteResult AtomicFile::openFolder()
{
    QByteArray path = m_path;
    if (m_mode == WriteMode::OverExisting) {
        int error = 0;
        path = followLinks(path, error);
        if (error != 0)
            return fail(error);
    }
    m_name = nameOf(path);
    if (m_name.isEmpty())
        return fail(EISDIR);
    m_folder = folderOf(path);
    m_dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_dirSyncable = m_dir >= 0;
    // A folder we may write in but not list still takes the file.
    if (m_dir < 0 && errno == EACCES)
        m_dir = ::open(m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0)
        return fail(errno);
    return {};
}

// The folder given open, with the name in it.
WriteResult AtomicFile::takeFolder()
{
    if (m_dir < 0)
        return fail(EBADF);
    if (m_name.isEmpty() || m_name.contains('/'))
        return fail(EINVAL);
    m_dirSyncable = (::fcntl(m_dir, F_GETFL) & O_PATH) == 0;
    return {};
}

WriteResult AtomicFile::open()
{
    if (WriteResult reached = reachTarget(); !reached)
        return reached;
    if (m_dirSyncable && firstLookInto(m_dir, m_folder))
        removeLeftovers(m_dir);
    return makeTemporary();
}

WriteResult AtomicFile::check()
{
    if (WriteResult reached = reachTarget(); !reached)
        return reached;
    // What making the temporary file there would answer.
    if (::faccessat(m_dir, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return fail(errno);
    if (WriteResult owner = ownerCanBeKept(); !owner)
        return owner;
    if (m_keeper && m_kept) {
        if (WriteResult kept = m_keeper->check(m_dir, m_folder, m_name); !kept)
            return Failure(Failure::Kind::OriginalNotKept, kept.error().reason(),
                           kept.error().errorNumber());
    }
    return {};
}

WriteResult AtomicFile::checkTarget()
{
    struct stat st;
    if (::fstatat(m_dir, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? WriteResult{} : fail(errno);
    if (S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (m_mode == WriteMode::CreateNew)
        return taken();
    if (S_ISLNK(st.st_mode)) {
        if (m_mode != WriteMode::CreateOrReplaceEntry)
            return refuse(tr("is a symbolic link"));
        m_replacing = true;
        return {};
    }
    if (!S_ISREG(st.st_mode))
        return refuse(tr("is not a regular file"));
    m_replacing = true;
    m_kept = Kept{st.st_mode, st.st_uid, st.st_gid};
    return {};
}

// Whether the target is still the expected file, or gone (a file that is
// gone holds nothing to lose). When only its status change time moved, its
// bytes decide, read here rather than in the short step before the rename;
// from then on the file as it now is, mode and owner too, is the one
// expected and kept.
WriteResult AtomicFile::confirmExpected()
{
    if (!m_expected)
        return {};
    using State = FileCheck::State;
    const auto check = m_expected->checkAt(m_dir, m_name, FileIdentity::Look::Link);
    if (check.state == State::Gone)
        return check.error == ENOENT ? WriteResult{} : fail(check.error);
    if (check.state == State::Changed)
        return changed();
    m_expected = *check.now;
    if (m_kept) {
        struct stat st;
        if (::fstatat(m_dir, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(FileIdentity::ofStatus(st) == *m_expected))
            return changed();
        m_kept = Kept{st.st_mode, st.st_uid, st.st_gid};
    }
    return {};
}

// The last look before the rename, kept as short as a system call: the
// expected file, or nothing, at the target.
bool AtomicFile::stillExpected()
{
    if (!m_expected)
        return true;
    const auto check = m_expected->checkAt(m_dir, m_name, FileIdentity::Look::Link,
                                           FileIdentity::Bytes::StatusOnly);
    return check.state == FileCheck::State::Same ||
           (check.state == FileCheck::State::Gone && check.error == ENOENT);
}

WriteResult AtomicFile::makeTemporary()
{
    // A file that replaces another stays private until it has that file's
    // owner and mode; a new one is made as any program makes a file.
    const mode_t mode = m_kept || m_permissions ? 0600 : 0666;
    // Locked for its whole life, before it has any name, so that no other
    // writer takes it for a leftover (see removeLeftovers).
    if (m_temporary == Temporary::Unnamed && canLinkUnnamedFiles()) {
        m_fd = ::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_EX);
            return {};
        }
        // What file systems without unnamed files answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(errno);
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = randomName();
        const int fd = ::openat(m_dir, name.constData(),
                                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
        if (fd < 0)
            continue;
        // A named file is unlocked for a moment: one another writer took
        // for a leftover then is no longer at its name, and another is made.
        // Where there are no locks, no writer takes anything for a leftover.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat held;
        struct stat named;
        if (locked && ::fstat(fd, &held) == 0 &&
            ::fstatat(m_dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameInode(held, named)) {
            m_fd = fd;
            m_temporaryName = name;
            return {};
        }
        ::close(fd);
    }
    return fail(EEXIST);
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (!m_writeError)
        return;
    if (m_fd < 0) {
        m_writeError = fail(EBADF);
        return;
    }
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            m_writeError = fail(errno);
            return;
        }
        data += written;
        left -= written;
    }
}

void AtomicFile::startWriteback()
{
    // Only a start: the commit's fsync still waits for the bytes and says
    // what went wrong.
    if (m_fd >= 0)
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

namespace {

QString ownerNotKept(int error)
{
    return AtomicFile::tr("couldn’t keep its owner and group: %1").arg(systemErrorText(error));
}

bool isOwnGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(std::max(count, 0)));
    if (count <= 0 || ::getgroups(count, groups.data()) != count)
        return false;
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

// What keepOwnerAndMode will find: a new file is this user's, in the
// folder's group where the folder says so, and only root may give it
// another owner, or a group the user is not in.
WriteResult AtomicFile::ownerCanBeKept() const
{
    if (!m_kept || ::geteuid() == 0)
        return {};
    struct stat folder;
    if (::fstat(m_dir, &folder) != 0)
        return {}; // the write itself will say
    const gid_t group = (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
    if (m_kept->uid == ::geteuid() && (m_kept->gid == group || isOwnGroup(m_kept->gid)))
        return {};
    return Failure(Failure::Kind::NotWritable, ownerNotKept(EPERM), EPERM);
}

WriteResult AtomicFile::keepOwnerAndMode()
{
    if (!m_kept && m_permissions && ::fchmod(m_fd, *m_permissions) != 0)
        return fail(errno);
    if (!m_kept)
        return {};
    struct stat now;
    if (::fstat(m_fd, &now) != 0)
        return fail(errno);
    if ((now.st_uid != m_kept->uid || now.st_gid != m_kept->gid) &&
        ::fchown(m_fd, m_kept->uid, m_kept->gid) != 0) {
        const int error = errno;
        return fail(error, ownerNotKept(error));
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(m_fd, m_kept->mode & 07777) != 0) {
        const int error = errno;
        return fail(error, tr("couldn’t keep its permissions: %1").arg(systemErrorText(error)));
    }
    return {};
}

namespace {

// The names of the extended attributes of the file open at fd, each ended
// by a NUL; empty with errno set when they cannot be listed.
QByteArray attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t listed = ::flistxattr(fd, names.data(), size_t(names.size()));
        // ERANGE: one was added meanwhile.
        if (listed >= 0)
            return names.left(listed);
        if (errno != ERANGE)
            return {};
    }
}

std::optional<QByteArray> attributeValue(int fd, const char* name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t read = ::fgetxattr(fd, name, value.data(), size_t(value.size()));
        if (read >= 0)
            return value.left(read);
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Errors of setting an attribute that leave it behind rather than the
// file: a file system that holds no such attribute, and the security
// labels (SELinux's among them) that only the system may set.
bool attributeMayStayBehind(const QByteArray& name, int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP ||
           (error == EPERM && name.startsWith("security."));
}

} // namespace

// The replaced file's extended attributes go onto the new one, the POSIX
// access list (system.posix_acl_access) among them; after the owner and
// mode, since a change of owner clears a file's capabilities. Attributes
// that cannot be read are the file's to keep for itself: one that cannot be
// opened for reading keeps none.
WriteResult AtomicFile::keepAttributes()
{
    if (!m_kept)
        return {};
    const int from = ::openat(m_dir, m_name.constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from < 0)
        return {};
    const auto closing = qScopeGuard([from] { ::close(from); });
    struct stat st;
    if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const QByteArray names = attributeNames(from);
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value = attributeValue(from, name.constData());
        if (!value)
            continue;
        if (::fsetxattr(m_fd, name.constData(), value->constData(), size_t(value->size()), 0) ==
                0 ||
            attributeMayStayBehind(name, errno))
            continue;
        const int error = errno;
        return fail(error,
                    tr("couldn’t keep its extended attributes: %1").arg(systemErrorText(error)));
    }
    return {};
}

WriteResult AtomicFile::linkUnder(const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    if (::linkat(AT_FDCWD, self.constData(), m_dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return {};
    const int error = errno;
    // Without /proc; this form needs the privilege to link by descriptor.
    if (error == ENOENT && ::linkat(m_fd, "", m_dir, name.constData(), AT_EMPTY_PATH) == 0)
        return {};
    return error == EEXIST ? taken() : fail(error);
}

// Last before the rename, so that what is kept is what the rename
// replaces: a hard link moves the file's status change time, and its bytes
// then tell that from another program's change made meanwhile.
WriteResult AtomicFile::keepReplaced()
{
    if (!m_keeper || !m_kept)
        return {};
    WriteResult kept = m_keeper->keep(m_dir, m_folder, m_name);
    if (!kept) {
        struct stat st;
        // Gone since it was checked: there is nothing left to keep.
        if (kept.error().errorNumber() == ENOENT &&
            ::fstatat(m_dir, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            m_kept.reset();
            return {};
        }
        return Failure(Failure::Kind::OriginalNotKept, kept.error().reason(),
                       kept.error().errorNumber());
    }
    if (WriteResult confirmed = confirmExpected(); !confirmed) {
        m_keeper->discard();
        return confirmed;
    }
    return {};
}

WriteResult AtomicFile::publish()
{
    if (m_temporaryName.isEmpty()) {
        // Linking fails when anything has taken the name meanwhile, so a new
        // file never replaces one that appeared after the check.
        if (!m_replacing) {
            WriteResult linked = linkUnder(m_name);
            const bool nameTaken = !linked && linked.error().kind() == Failure::Kind::AlreadyExists;
            return nameTaken && m_expected ? changed() : linked;
        }
        // A link cannot replace a file; a short-lived name is renamed over it.
        for (int attempt = 0; attempt < kNameAttempts && m_temporaryName.isEmpty(); ++attempt) {
            const QByteArray name = randomName();
            const WriteResult linked = linkUnder(name);
            if (linked)
                m_temporaryName = name;
            else if (linked.error().kind() != Failure::Kind::AlreadyExists)
                return linked;
        }
        if (m_temporaryName.isEmpty())
            return fail(EEXIST);
    }
    const char* from = m_temporaryName.constData();
    const char* to = m_name.constData();
    if (m_replacing) {
        if (!stillExpected())
            return changed();
        if (::renameat(m_dir, from, m_dir, to) != 0)
            return fail(errno);
    } else if (::renameat2(m_dir, from, m_dir, to, RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error == EEXIST && m_expected)
            return changed();
        if (error != EINVAL && error != ENOSYS)
            return error == EEXIST ? taken() : fail(error);
        // A file system that cannot rename without replacing: a hard link
        // fails on a taken name just the same.
        if (::linkat(m_dir, from, m_dir, to, 0) != 0) {
            const int linkError = errno;
            return linkError == EEXIST ? taken() : fail(linkError);
        }
        removeTemporaryName();
    }
    m_temporaryName.clear();
    return {};
}

WriteResult AtomicFile::commit()
{
    WriteResult result = finish();
    if (!result) {
        // Given up at once, not only when this object goes.
        removeTemporaryName();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    return result;
}

WriteResult AtomicFile::finish()
{
    if (m_fd < 0)
        return fail(EBADF);
    if (!m_writeError)
        return m_writeError;
    if (WriteResult confirmed = confirmExpected(); !confirmed)
        return confirmed;
    if (WriteResult kept = keepOwnerAndMode(); !kept)
        return kept;
    if (WriteResult kept = keepAttributes(); !kept)
        return kept;
    if (::fsync(m_fd) != 0)
        return fail(errno);
    if (WriteResult kept = keepReplaced(); !kept)
        return kept;
    if (WriteResult published = publish(); !published) {
        if (m_keeper && m_kept)
            m_keeper->discard();
        return published;
    }
    // The new name is in place either way; this only makes it durable sooner.
    if (m_dirSyncable)
        syncRenames(m_dir);
    ::close(m_fd);
    m_fd = -1;
    return {};
}

void AtomicFile::removeTemporaryName()
{
    if (m_temporaryName.isEmpty())
        return;
    ::unlinkat(m_dir, m_temporaryName.constData(), 0);
    m_temporaryName.clear();
}

WriteResult writeAtomically(const QString& path, QByteArrayView bytes, WriteMode mode,
                            const std::optional<FileIdentity>& expected, AtomicFile::Keeper* keeper)
{
    AtomicFile file(path, mode);
    if (expected)
        file.expect(*expected);
    file.keepReplacedWith(keeper);
    if (WriteResult opened = file.open(); !opened)
        return opened;
    file.write(bytes);
    return file.commit();
}

namespace {

// Reads the regular file at source to its end, a chunk at a time through
// take, once start has agreed (called after the checks, before the first
// byte). What goes wrong here goes wrong in reading the source; one that is
// not expectedSource, or changes while it is read, is ChangedOnDisk.
template <typename Start, typename Take>
WriteResult readSource(const QString& source, const std::optional<FileIdentity>& expectedSource,
                       Start start, Take take)
{
    const auto systemError = [](int error) {
        return WriteResult(Failure(Failure::Kind::Unreadable, systemErrorText(error), error));
    };
    const WriteResult changed =
        Failure(Failure::Kind::ChangedOnDisk, AtomicFile::tr("changed on disk"));
    // Not blocking: whatever now stands at the name may be a pipe.
    const int in =
        ::open(NativePath::toBytes(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return systemError(errno);
    const auto closing = qScopeGuard([in] { ::close(in); });
    struct stat before;
    if (::fstat(in, &before) != 0)
        return systemError(errno);
    if (expectedSource && !(FileIdentity::ofStatus(before) == *expectedSource))
        return changed;
    if (!S_ISREG(before.st_mode))
        return Failure(Failure::Kind::Refused, AtomicFile::tr("is not a regular file"));
    if (WriteResult started = start(); !started)
        return started;
    if (!readChunks(in, take))
        return systemError(errno);
    // A change while it was read leaves neither version.
    struct stat after;
    if (::fstat(in, &after) != 0)
        return systemError(errno);
    if (!(FileIdentity::ofStatus(after) == FileIdentity::ofStatus(before)))
        return changed;
    return {};
}

} // namespace

WriteResult copyAtomically(const QString& source, const QString& path, WriteMode mode,
                           const std::optional<FileIdentity>& expectedSource)
{
    AtomicFile file(path, mode);
    const WriteResult read = readSource(
        source, expectedSource, [&file] { return file.open(); },
        [&file](QByteArrayView bytes) { file.write(bytes); });
    if (!read)
        return read;
    return file.commit();
}

Result<QByteArray> readUnchanged(const QString& source,
                                 const std::optional<FileIdentity>& expectedSource)
{
    QByteArray bytes;
    const WriteResult read = readSource(
        source, expectedSource, [] { return WriteResult(); },
        [&bytes](QByteArrayView chunk) { bytes.append(chunk); });
    if (!read)
        return read.error();
    return bytes;
}
