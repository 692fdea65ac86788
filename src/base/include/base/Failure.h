// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>

// Why a read, an encoding or a write did not happen: a kind to decide on,
// the system's error number where a system call gave one, and the text the
// user is shown, made where the failure is found.
class Failure
{
public:
    enum class Kind {
        // Reading a file
        Missing,    // nothing at the path
        Unreadable, // there, but cannot be read (errorNumber says why)
        NotAnImage, // no decoder knows the content
        Damaged,    // a known format that does not decode
        TooLarge,   // over the decode limit, or its size overflows
        // Encoding and writing one
        Refused,         // ours to refuse: frames or pages that would be lost, a link, …
        EncodeFailed,    // the encoder gave up, saying why if it did
        AlreadyExists,   // a new name that is taken (EEXIST)
        ChangedOnDisk,   // the file to replace is no longer the one read; nothing was written
        NotWritable,     // a step of the write failed (errorNumber says why)
        OriginalNotKept, // the file to replace could not go to the trash; nothing was written
    };

    Failure(Kind kind, QString reason, int errorNumber = 0)
        : m_kind(kind), m_errorNumber(errorNumber), m_reason(std::move(reason))
    {}

    Kind kind() const { return m_kind; }
    // errno of the system call that failed; 0 when none did.
    int errorNumber() const { return m_errorNumber; }
    // "not an image", "unreadable: permission denied", "already exists", …
    const QString& reason() const { return m_reason; }

private:
    Kind m_kind;
    int m_errorNumber;
    QString m_reason;
};
