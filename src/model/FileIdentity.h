// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <QString>

// Which file a path named when it was read: enough to tell, before writing
// over it, whether another program has changed or replaced it since.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    // Programs can set the modification time back after an edit in place;
    // the status change time they cannot.
    std::int64_t changedNs = 0;

    // The file path names now (following links, as reading does); none
    // when there is none.
    static std::optional<FileIdentity> of(const QString& path);

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
