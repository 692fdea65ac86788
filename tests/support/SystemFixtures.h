// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <QFile>
#include <QString>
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

} // namespace SystemFixtures
