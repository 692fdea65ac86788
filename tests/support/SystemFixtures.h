// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <functional>
#include <optional>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Owners, modes and processes, for the tests of what a write keeps.
namespace SystemFixtures {

// A user that owns nothing the tests make.
constexpr uid_t kNobody = 65534;

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// The entry itself, not what a link at path names.
inline struct stat statOf(const QString& path)
{
    struct stat st
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Another program's changes to a file, as the tests of a save that must
// notice them play them.

// Sets path's modification time a minute back, so a later edit moves it
// even where file times are coarse.
inline bool ageModifiedTime(const QString& path)
{
    struct stat st = statOf(path);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 60, st.st_mtim.tv_nsec}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Makes sure path's status change time is no longer since: where file
// times are coarse, changes within one clock tick share a time, so the
// mode is set again until the tick has passed (a few milliseconds at most).
inline bool statusTimeMoved(const QString& path, const timespec& since)
{
    for (long attempt = 0; attempt < 100'000'000; ++attempt) {
        const struct stat st = statOf(path);
        if (st.st_ctim.tv_sec != since.tv_sec || st.st_ctim.tv_nsec != since.tv_nsec)
            return true;
        if (::chmod(QFile::encodeName(path).constData(), st.st_mode & 07777) != 0)
            return false;
    }
    return false;
}

// Changes the mode of path, and so only its status change time.
inline bool changeMode(const QString& path, mode_t mode)
{
    const struct stat before = statOf(path);
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0 &&
           statusTimeMoved(path, before.st_ctim);
}

// Writes bytes over the start of path in place and sets its modification
// time back, as some programs do: only the status change time tells.
inline bool editKeepingTimes(const QString& path, const QByteArray& bytes)
{
    const struct stat before = statOf(path);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return written && ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0 &&
           statusTimeMoved(path, before.st_ctim);
}

// Runs body in a child process, as user when given (which needs root), and
// gives its exit status, or -1 when it died of a signal.
inline int inChild(const std::function<int()>& body, std::optional<uid_t> user = std::nullopt)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether user may pass through every folder on the way to path, which
// the tests that act as another user (so as root) need to know: a checkout
// or a temporary folder may sit in a folder closed to others.
bool reachableBy(const QString& path, uid_t user);

// A folder for temporary files that user can reach: QDir::tempPath() where
// it is, else /tmp; empty when neither is.
QString tempRootFor(uid_t user);

// Who owns a file and who may use it: what a save over it keeps.
struct Ownership
{
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
    friend bool operator==(const Ownership&, const Ownership&) = default;
};

Ownership ownershipOf(const QString& path);

// Sets the permissions of path, after giving it to kNobody when
// otherOwner (which needs root).
bool setOwnership(const QString& path, mode_t permissions, bool otherOwner);

// For QCOMPARE.
char* toString(const Ownership& ownership);

// For its life, points XDG_DATA_HOME below a plain file made at file, where
// no trash can be made: keeping an original then fails with "not a
// directory".
class UnusableTrash
{
public:
    explicit UnusableTrash(const QString& file) : m_saved(qgetenv("XDG_DATA_HOME"))
    {
        QFile plain(file);
        m_made = plain.open(QIODevice::WriteOnly);
        qputenv("XDG_DATA_HOME", QFile::encodeName(file) + "/data");
    }
    ~UnusableTrash() { qputenv("XDG_DATA_HOME", m_saved); }
    UnusableTrash(const UnusableTrash&) = delete;
    UnusableTrash& operator=(const UnusableTrash&) = delete;

    bool made() const { return m_made; }

private:
    QByteArray m_saved;
    bool m_made = false;
};

} // namespace SystemFixtures
