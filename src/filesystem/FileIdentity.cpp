// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/FileIdentity.h"

#include "filesystem/ChunkedRead.h"
#include "filesystem/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seeds of this process, so no file can be made to collide: a digest is
// only ever compared with one taken by the same process.
const std::pair<size_t, size_t>& seeds()
{
    static const std::pair<size_t, size_t> pair{size_t(QRandomGenerator::system()->generate64()),
                                                size_t(QRandomGenerator::system()->generate64())};
    return pair;
}

// Two independent 64-bit chains of Qt's hash over the bytes. It runs at
// the speed of memory, so taking it on every read costs little beside the
// decode; 128 bits leave an accidental match out of reach.
QByteArray digestOf(int fd)
{
    // Named copies, not a structured binding: clang 14 cannot capture one.
    size_t first = seeds().first;
    size_t second = seeds().second;
    const bool read = readChunks(fd, [&first, &second](QByteArrayView bytes) {
        first = qHashBits(bytes.data(), size_t(bytes.size()), first);
        second = qHashBits(bytes.data(), size_t(bytes.size()), second);
    });
    if (!read)
        return {};
    QByteArray digest;
    digest.append(reinterpret_cast<const char*>(&first), sizeof first);
    digest.append(reinterpret_cast<const char*>(&second), sizeof second);
    return digest;
}

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The file open at fd with the digest of its bytes, if they did not change
// while they were read.
std::optional<FileIdentity> digested(int fd)
{
    struct stat before
    {
    };
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    QByteArray digest = digestOf(fd);
    struct stat after
    {
    };
    if (digest.isEmpty() || ::fstat(fd, &after) != 0)
        return std::nullopt;
    FileIdentity identity = FileIdentity::ofStatus(after);
    if (!(identity == FileIdentity::ofStatus(before)))
        return std::nullopt;
    identity.digest = std::move(digest);
    return identity;
}

std::optional<FileIdentity> digestedAt(int dir, const QByteArray& name)
{
    // Not blocking: whatever now stands at the name may be a pipe.
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    auto identity = digested(fd);
    ::close(fd);
    return identity;
}

} // namespace

FileIdentity FileIdentity::ofStatus(const struct stat& status)
{
    return FileIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
                        std::int64_t(status.st_size), nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim),  {}};
}

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(NativePath::toBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return ofStatus(status);
}

std::optional<FileIdentity> FileIdentity::withDigest(const QString& path)
{
    const QByteArray name = NativePath::toBytes(path);
    if (auto identity = digestedAt(AT_FDCWD, name))
        return identity;
    return of(path);
}

bool FileIdentity::sameButStatusTime(const FileIdentity& now) const
{
    return device == now.device && inode == now.inode && size == now.size &&
           modifiedNs == now.modifiedNs;
}

std::optional<FileIdentity> FileIdentity::confirmedAt(int dir, const QByteArray& name) const
{
    if (digest.isEmpty())
        return std::nullopt;
    // The bytes are read only when nothing cheaper tells the files apart.
    struct stat status
    {
    };
    if (::fstatat(dir, name.constData(), &status, 0) != 0 || !sameButStatusTime(ofStatus(status)))
        return std::nullopt;
    auto now = digestedAt(dir, name);
    if (!now || !sameButStatusTime(*now) || now->digest != digest)
        return std::nullopt;
    return now;
}

FileCheck FileIdentity::checkAt(int dir, const QByteArray& name, Look look, Bytes bytes) const
{
    struct stat status
    {
    };
    const int flags = look == Look::Link ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(dir, name.constData(), &status, flags) != 0)
        return {FileCheck::State::Gone, std::nullopt, errno};
    if (ofStatus(status) == *this)
        return {FileCheck::State::Same, *this, 0};
    if (bytes == Bytes::Confirm) {
        if (auto confirmed = confirmedAt(dir, name))
            return {FileCheck::State::Same, std::move(confirmed), 0};
    }
    return {FileCheck::State::Changed, std::nullopt, 0};
}

FileCheck FileIdentity::check(const QString& path) const
{
    return checkAt(AT_FDCWD, NativePath::toBytes(path));
}
