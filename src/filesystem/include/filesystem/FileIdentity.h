// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

struct stat;
struct FileCheck;

// Which file a path named when it was read: enough to tell, before writing
// over it, whether another program has changed or replaced it since.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    // Programs can set the modification time back after an edit in place;
    // the status change time they cannot. It moves on a change of mode,
    // owner or link count too, which leaves the bytes as they were: when it
    // is all that differs, the digest decides.
    std::int64_t changedNs = 0;
    // Of the file's bytes as they were read; empty when none was taken.
    QByteArray digest;

    // The file path names now (following links, as reading does); none
    // when there is none.
    static std::optional<FileIdentity> of(const QString& path);
    // The same with the digest of its bytes; without one when they cannot
    // be read whole or change while they are read.
    static std::optional<FileIdentity> withDigest(const QString& path);
    static FileIdentity ofStatus(const struct stat& status);

    // Whether now, taken later of the same name, is this file with the same
    // size and modification time: all that is left to differ is the status
    // change time.
    bool sameButStatusTime(const FileIdentity& now) const;

    // The file name names in the folder dir (or the current folder, for
    // AT_FDCWD) when it holds exactly the bytes this identity's digest was
    // taken of, as it is now and with that digest; none when it holds other
    // bytes or this has no digest. The bytes are read only when
    // sameButStatusTime holds.
    std::optional<FileIdentity> confirmedAt(int dir, const QByteArray& name) const;

    // Whether the look follows a link at the name or takes the link itself.
    enum class Look { Target, Link };
    // Whether a change of the status change time alone is settled by
    // reading the bytes (see confirmedAt), or counts as a change: the
    // check a moment before a rename reads no file.
    enum class Bytes { Confirm, StatusOnly };

    // The one answer to "still the same file": the same when stat sees
    // this file, or when only its status change time moved and the bytes
    // are those this identity's digest was taken of (now then carries the
    // new times). Each caller decides what a file that is gone means to it.
    FileCheck checkAt(int dir, const QByteArray& name, Look look = Look::Target,
                      Bytes bytes = Bytes::Confirm) const;
    // The same for path, by its bytes (see NativePath), following links.
    FileCheck check(const QString& path) const;

    // The file as stat sees it; the digest is not compared.
    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
    }
};

// What stands at a name now, against the file an identity was taken of.
struct FileCheck
{
    enum class State {
        Same,    // that file; now is its identity as it now is
        Changed, // another file, or that one with other bytes
        Gone,    // nothing to look at: error is stat's (ENOENT when nothing is there)
    };
    State state = State::Gone;
    std::optional<FileIdentity> now;
    int error = 0;
};
