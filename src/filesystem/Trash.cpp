// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/Trash.h"

#include "filesystem/AtomicFile.h"
#include "filesystem/NativePath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {

namespace {

constexpr QByteArrayView kInfoSuffix = ".trashinfo";
constexpr qsizetype kNameMax = NAME_MAX;
// Names tried in one trash before giving up: a.png, a.2.png, …
constexpr int kNameAttempts = 1000;
constexpr qsizetype kChunkBytes = 1 << 20;
// The bytes of one character in UTF-8, at most.
constexpr qsizetype kLongestCharacter = 4;

// See copyForTests.
std::function<bool()>& copyObserver()
{
    static std::function<bool()> observer;
    return observer;
}

Failure failure(int error, QString reason = {})
{
    return Failure{error, reason.isEmpty() ? systemErrorText(error) : std::move(reason)};
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

std::optional<dev_t> deviceOf(const QByteArray& path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

// The device of the home trash, or of the folder it would be made in.
std::optional<dev_t> homeDevice(QByteArray path)
{
    for (;;) {
        if (auto device = deviceOf(path))
            return device;
        if (path == "/" || path.isEmpty())
            return std::nullopt;
        path = parentOf(path);
    }
}

// The path with its links resolved, as far as it exists: the part still to
// be made is added to what its deepest existing folder resolves to. A path
// that cannot be resolved is left as it is, for opening it to say why.
QByteArray resolved(const QByteArray& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.constData(), buffer))
        return QByteArray(buffer);
    if (errno != ENOENT || path == "/" || !path.startsWith('/'))
        return path;
    const QByteArray parent = resolved(parentOf(path));
    return (parent == "/" ? QByteArray() : parent) + path.mid(path.lastIndexOf('/'));
}

// The user's own folder is theirs however it is reached (systems where
// /home is a link to var/home are common), so it is resolved once; links
// below it, in the trash itself, are refused as they are anywhere.
QByteArray homeTrashNow()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.startsWith('/'))
        return homeTrash(resolved(dataHome), {});
    return homeTrash({}, resolved(qgetenv("HOME")));
}

// A folder of ours that no one else can plant a link or another folder at.
bool isOwnFolder(int fd, uid_t uid)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

// Whether the folders of a trash are made where missing, or only looked at.
enum class Making { Make, LookOnly };

// One step into a trash: the folder opened (fd), or, looking only, missing
// where this user could make it (and everything below it then, as the
// user's own), or failed with errno set.
enum class Step { Opened, WouldMake, Failed };

// Whether this user may make and remove entries in the folder open at dir.
bool mayMakeIn(int dir)
{
    return ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

// Opens the folder name under parent, making it (0700) when missing unless
// only looking; never through a link.
Step openFolder(int parent, const char* name, Making making, int& fd)
{
    fd = -1;
    if (making == Making::Make && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return Step::Failed;
    fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return Step::Opened;
    if (making == Making::LookOnly && errno == ENOENT)
        return mayMakeIn(parent) ? Step::WouldMake : Step::Failed;
    return Step::Failed;
}

// Opens path, making each missing folder on the way (0700, as the data
// folders of a user are made) unless only looking.
Step openMadePath(const QByteArray& path, Making making, int& fd)
{
    fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Step::Failed;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty())
            continue;
        int next = -1;
        const Step step = openFolder(fd, part.constData(), making, next);
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
        if (step != Step::Opened)
            return step;
    }
    return Step::Opened;
}

// files/ and info/ of one trash, opened.
struct Folders
{
    int files = -1;
    int info = -1;
    Folders() = default;
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;
    ~Folders()
    {
        if (files >= 0)
            ::close(files);
        if (info >= 0)
            ::close(info);
    }
};

// Opens files/ and info/ of place, making what is missing; or, looking
// only, makes sure that they are there or could be made, and take new
// entries.
std::optional<Failure> openPlace(const Place& place, uid_t uid, Folders& folders,
                                 Making making = Making::Make)
{
    int dir = -1;
    Step step = Step::Failed;
    if (place.topdir.isEmpty()) {
        step = openMadePath(place.dir, making, dir);
    } else {
        const int parent = ::open(parentOf(place.dir).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (parent < 0)
            return failure(errno);
        const QByteArray name = place.dir.mid(place.dir.lastIndexOf('/') + 1);
        step = openFolder(parent, name.constData(), making, dir);
        const int error = errno;
        ::close(parent);
        errno = error;
    }
    if (step == Step::WouldMake)
        return std::nullopt;
    if (step == Step::Failed)
        return failure(errno);
    // A volume's trash folder that is not ours could be read by others.
    if (!place.topdir.isEmpty() && !isOwnFolder(dir, uid)) {
        ::close(dir);
        return failure(0, QCoreApplication::translate(
                              "Trash", "the trash folder on its volume is not the user’s own"));
    }
    const Step files = openFolder(dir, "files", making, folders.files);
    const int filesError = errno;
    const Step info = openFolder(dir, "info", making, folders.info);
    const int infoError = errno;
    ::close(dir);
    if (files == Step::Failed)
        return failure(filesError);
    if (info == Step::Failed)
        return failure(infoError);
    if (making == Making::LookOnly) {
        // Each takes a new entry: the info file, then the file.
        for (const int fd : {folders.files, folders.info}) {
            if (fd >= 0 && !mayMakeIn(fd))
                return failure(errno);
        }
    }
    return std::nullopt;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Hands the bytes of the file open at fd to take, a chunk at a time, until
// the end or until take says no; false, with errno set, when a read failed.
bool readChunks(int fd, const std::function<bool(QByteArrayView)>& take)
{
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return length == 0;
        if (!take(QByteArrayView(chunk.constData(), length)))
            return false;
    }
}

// Errors of a hard link that a copy gets around: another mount of the same
// file system, one without hard links, or links the kernel protects.
bool copyInstead(int error)
{
    return error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP;
}

// Copies the file name in the folder open at dir into the trash's files
// folder, open at files (whose path is filesPath), as target. The bytes go
// to a temporary file there that takes the name only when whole, so a run
// stopped halfway leaves no part of a file under a name the info vouches
// for.
std::optional<Failure> copyInto(int dir, const QByteArray& name, int files,
                                const QByteArray& filesPath, const QByteArray& target, mode_t mode)
{
    const int from = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return failure(errno);
    AtomicFile copy(files, filesPath, target, WriteMode::CreateNew);
    // With the original's permissions, which a restore gives back.
    copy.setPermissions(mode);
    WriteResult result = copy.open();
    if (result && !readChunks(from, [&copy](QByteArrayView bytes) {
            copy.write(bytes);
            if (copyObserver() && !copyObserver()()) {
                errno = EIO;
                return false;
            }
            return true;
        }))
        result = ::Failure(::Failure::Kind::Unreadable, systemErrorText(errno), errno);
    ::close(from);
    if (result)
        result = copy.commit();
    if (!result)
        return failure(result.error().errorNumber(), result.error().reason());
    return std::nullopt;
}

Entry entryAt(const Place& place, const QByteArray& name, const QByteArray& original,
              const struct stat& st)
{
    const FileIdentity identity = FileIdentity::ofStatus(st);
    return Entry{place.dir + "/files/" + name,
                 place.dir + "/info/" + name + kInfoSuffix.toByteArray(),
                 original,
                 identity.device,
                 identity.inode,
                 identity.size,
                 identity.modifiedNs};
}

Kept keepIn(const Place& place, int dir, const QByteArray& name, const QByteArray& original,
            const QDateTime& deleted, uid_t uid)
{
    Folders folders;
    if (auto failed = openPlace(place, uid, folders))
        return {std::nullopt, *failed};
    struct stat source;
    if (::fstatat(dir, name.constData(), &source, AT_SYMLINK_NOFOLLOW) != 0)
        return {std::nullopt, failure(errno)};
    const QByteArray info = infoText(pathField(original, place.topdir), deleted);
    const QByteArray base = original.mid(original.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray candidate = candidateName(base, attempt);
        const QByteArray infoName = candidate + kInfoSuffix.toByteArray();
        // The info file is made first and exclusively: it reserves the name
        // against every other program trashing at the same time.
        const int fd = ::openat(folders.info, infoName.constData(),
                                O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {std::nullopt, failure(errno)};
        const auto dropInfo = [&] { ::unlinkat(folders.info, infoName.constData(), 0); };
        const bool written = writeAll(fd, info.constData(), info.size()) && ::fsync(fd) == 0;
        const int writeError = errno;
        ::close(fd);
        if (!written) {
            dropInfo();
            return {std::nullopt, failure(writeError)};
        }
        const bool linked = !copyObserver() && ::linkat(dir, name.constData(), folders.files,
                                                        candidate.constData(), 0) == 0;
        if (!linked) {
            const int error = copyObserver() ? EXDEV : errno;
            // A file left there without its info by another program.
            if (error == EEXIST) {
                dropInfo();
                continue;
            }
            if (!copyInstead(error)) {
                dropInfo();
                return {std::nullopt, failure(error)};
            }
            if (auto failed = copyInto(dir, name, folders.files, place.dir + "/files", candidate,
                                       source.st_mode)) {
                dropInfo();
                if (failed->error == EEXIST)
                    continue;
                return {std::nullopt, *failed};
            }
        }
        struct stat kept;
        if (::fstatat(folders.files, candidate.constData(), &kept, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            dropInfo();
            return {std::nullopt, failure(error)};
        }
        return {entryAt(place, candidate, original, kept), {}};
    }
    return {std::nullopt, failure(EEXIST)};
}

bool sharedTrashUsable(const QByteArray& topdir)
{
    struct stat st;
    const QByteArray shared = (topdir == "/" ? QByteArray() : topdir) + "/.Trash";
    return ::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_mode & S_ISVTX) != 0;
}

bool sameFile(const struct stat& st, const Entry& entry)
{
    const FileIdentity identity = FileIdentity::ofStatus(st);
    return S_ISREG(st.st_mode) && identity.device == entry.device &&
           identity.inode == entry.inode && identity.size == entry.size &&
           identity.modifiedNs == entry.modifiedNs;
}

// Whether the file at path is still the one expected; one that is gone
// is not: there is nothing to put back over.
bool stillExpected(const QByteArray& path, const FileIdentity& expected)
{
    return expected.checkAt(AT_FDCWD, path, FileIdentity::Look::Link).state ==
           FileCheck::State::Same;
}

// The trash is on another mount than the file: its bytes go over the file
// as any save does, then the entry goes.
Restored copyBack(const Entry& entry, const FileIdentity& expected)
{
    const int from = ::open(entry.file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return {Restored::Kind::Failed, systemErrorText(errno)};
    AtomicFile file(NativePath::fromBytes(entry.originalPath), WriteMode::OverExisting);
    file.expect(expected);
    WriteResult result = file.open();
    if (result && !readChunks(from, [&file](QByteArrayView bytes) {
            file.write(bytes);
            return true;
        }))
        result = ::Failure(::Failure::Kind::Unreadable, systemErrorText(errno), errno);
    ::close(from);
    if (result)
        result = file.commit();
    if (!result)
        return {result.error().kind() == ::Failure::Kind::ChangedOnDisk ? Restored::Kind::Changed
                                                                        : Restored::Kind::Failed,
                result.error().reason()};
    ::unlink(entry.file.constData());
    ::unlink(entry.info.constData());
    return {Restored::Kind::Done, {}};
}

} // namespace

QByteArray homeTrash(const QByteArray& dataHome, const QByteArray& home)
{
    if (dataHome.startsWith('/'))
        return dataHome + "/Trash";
    return home + "/.local/share/Trash";
}

QList<Place> places(dev_t fileDevice, dev_t homeDevice, const QByteArray& homeTrashDir,
                    const QByteArray& topdir, bool sharedTrashUsable, uid_t uid)
{
    if (fileDevice == homeDevice)
        return {Place{homeTrashDir, {}, false}};
    if (topdir.isEmpty())
        return {};
    const QByteArray base = topdir == "/" ? QByteArray() : topdir;
    const QByteArray user = QByteArray::number(qulonglong(uid));
    QList<Place> found;
    if (sharedTrashUsable)
        found << Place{base + "/.Trash/" + user, topdir, true};
    found << Place{base + "/.Trash-" + user, topdir, false};
    return found;
}

QByteArray topdirOf(const QByteArray& folder,
                    const std::function<std::optional<dev_t>(const QByteArray&)>& deviceOf)
{
    const auto device = deviceOf(folder);
    if (!device)
        return {};
    QByteArray current = folder;
    while (current != "/") {
        const QByteArray parent = parentOf(current);
        const auto above = deviceOf(parent);
        if (!above || *above != *device)
            return current;
        current = parent;
    }
    return current;
}

QByteArray pathField(const QByteArray& absolutePath, const QByteArray& topdir)
{
    QByteArray path = absolutePath;
    if (topdir == "/")
        path = absolutePath.mid(1);
    else if (!topdir.isEmpty() && absolutePath.startsWith(topdir + '/'))
        path = absolutePath.mid(topdir.size() + 1);
    return path.toPercentEncoding("/");
}

QByteArray infoText(const QByteArray& pathField, const QDateTime& deleted)
{
    return "[Trash Info]\nPath=" + pathField + "\nDeletionDate=" +
           deleted.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() +
           "\n";
}

QByteArray candidateName(const QByteArray& name, int attempt)
{
    QByteArray stem = name;
    QByteArray suffix;
    if (attempt > 0) {
        const qsizetype dot = name.lastIndexOf('.');
        const QByteArray number = '.' + QByteArray::number(attempt + 1);
        suffix = dot > 0 ? number + name.mid(dot) : number;
        if (dot > 0)
            stem = name.left(dot);
        if (suffix.size() > kNameMax / 2) {
            stem = name;
            suffix = number;
        }
    }
    const qsizetype room = kNameMax - kInfoSuffix.size() - suffix.size();
    if (stem.size() > room) {
        qsizetype cut = room;
        // Not in the middle of a UTF-8 character: back to its first byte,
        // which is at most three bytes back. A longer run of continuation
        // bytes is no character, and is cut where it must be.
        qsizetype start = cut;
        while (start > 0 && cut - start < kLongestCharacter - 1 &&
               (uchar(stem[start]) & 0xC0) == 0x80)
            --start;
        if ((uchar(stem[start]) & 0xC0) == 0xC0)
            cut = start;
        stem.truncate(cut);
    }
    return stem + suffix;
}

namespace {

// Where keep() puts the file name in the folder open at dir: the places to
// try, best first, and the absolute path the info names.
struct Destination
{
    QByteArray original;
    QList<Place> places;
    std::optional<Failure> failure; // when the file or its folder cannot be looked at
};

Destination destinationOf(int dir, const QByteArray& folder, const QByteArray& name)
{
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved))
        return {{}, {}, failure(errno)};
    const QByteArray absolute(resolved);
    struct stat st;
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {{}, {}, failure(errno)};
    const QByteArray home = homeTrashNow();
    const auto homeDev = homeDevice(home);
    const QByteArray topdir =
        homeDev && *homeDev == st.st_dev ? QByteArray() : topdirOf(absolute, deviceOf);
    return {(absolute == "/" ? QByteArray() : absolute) + '/' + name,
            places(st.st_dev, homeDev.value_or(dev_t(-1)), home, topdir,
                   !topdir.isEmpty() && sharedTrashUsable(topdir), ::geteuid()),
            std::nullopt};
}

Failure noTrash()
{
    return failure(0, QCoreApplication::translate("Trash", "there is no trash on its volume"));
}

} // namespace

Kept keep(int dir, const QByteArray& folder, const QByteArray& name, const QDateTime& deleted)
{
    const Destination destination = destinationOf(dir, folder, name);
    if (destination.failure)
        return {std::nullopt, *destination.failure};
    Kept kept{std::nullopt, noTrash()};
    for (const Place& place : destination.places) {
        kept = keepIn(place, dir, name, destination.original, deleted, ::geteuid());
        if (kept.entry)
            break;
    }
    return kept;
}

std::optional<Failure> check(int dir, const QByteArray& folder, const QByteArray& name)
{
    const Destination destination = destinationOf(dir, folder, name);
    if (destination.failure)
        return destination.failure;
    std::optional<Failure> failed = noTrash();
    for (const Place& place : destination.places) {
        Folders folders;
        failed = openPlace(place, ::geteuid(), folders, Making::LookOnly);
        if (!failed)
            break;
    }
    return failed;
}

void discard(const Entry& entry)
{
    // By the file alone: another program that changed it meanwhile changed
    // the one kept too, and it goes all the same.
    struct stat st;
    if (::lstat(entry.file.constData(), &st) == 0 && st.st_dev == dev_t(entry.device) &&
        st.st_ino == ino_t(entry.inode))
        ::unlink(entry.file.constData());
    ::unlink(entry.info.constData());
}

bool isPresent(const Entry& entry)
{
    struct stat st;
    struct stat info;
    return ::lstat(entry.file.constData(), &st) == 0 && sameFile(st, entry) &&
           ::lstat(entry.info.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

Restored restore(const Entry& entry, const FileIdentity& expected)
{
    if (!isPresent(entry))
        return {Restored::Kind::Gone, {}};
    if (!stillExpected(entry.originalPath, expected))
        return {Restored::Kind::Changed, {}};
    if (::rename(entry.file.constData(), entry.originalPath.constData()) != 0) {
        const int error = errno;
        if (error == EXDEV)
            return copyBack(entry, expected);
        return {Restored::Kind::Failed, systemErrorText(error)};
    }
    ::unlink(entry.info.constData());
    return {Restored::Kind::Done, {}};
}

void copyForTests(std::function<bool()> afterChunk)
{
    copyObserver() = std::move(afterChunk);
}

} // namespace Trash
