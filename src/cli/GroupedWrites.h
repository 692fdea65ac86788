// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesystem/AtomicFile.h"
#include "filesystem/FileIdentity.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <thread>
#include <vector>

// Writes many files, each as writeAtomically writes one: it takes its name
// only once its bytes are on the disk, whole, and the name itself is on the
// disk before its write is finished. What differs is when the flushes
// happen: the files made meanwhile are flushed as one group, all at once,
// and no file is made while a group is being flushed. Making files while
// others are flushed is what costs: 2,000 new files of 20 KB on 15 threads
// take about three times as long flushed one by one as in groups (see the
// write/grouped2000 benchmark). The larger the group, the less each file
// costs, so a group takes as many files as the descriptors it may hold
// allow, up to kGroupFiles. A group's flushes run on more threads than
// there are cores, since they wait on the disk, not on a core.
//
// A group is flushed once it is full, once its first file has waited
// kGroupWait, or, after drain(), as soon as no file is being made.
// Thread-safe; destroying it waits for every write. Making the first one
// raises the process's soft limit on open files toward 4,096.
class GroupedWrites
{
public:
    struct Write
    {
        QString path;
        QByteArray bytes;
        WriteMode mode = WriteMode::CreateNew;
        std::optional<FileIdentity> expected;
        // The file replaced is kept in the user's trash first.
        bool keepReplaced = false;
    };
    using Step = std::function<void()>;

    static constexpr std::size_t kGroupFiles = 512;
    static constexpr std::chrono::milliseconds kGroupWait{20};

    // Up to threads files are made at once, and flushed at once.
    explicit GroupedWrites(int threads);
    ~GroupedWrites();
    GroupedWrites(const GroupedWrites&) = delete;
    GroupedWrites& operator=(const GroupedWrites&) = delete;

    // Writes write on a thread of its own: before runs there first, and
    // bytesWritten once the bytes are in the file or the write failed, so
    // that the caller can count their memory free.
    QFuture<WriteResult> write(Write write, Step before = {}, Step bytesWritten = {});
    // No more writes are coming soon: what is made is flushed without
    // waiting for more.
    void drain();

    // What write would come to as far as can be known before it is made
    // (see AtomicFile::check), with nothing written: for a dry run.
    static WriteResult check(const Write& write);

private:
    struct Made
    {
        std::unique_ptr<AtomicFile::Keeper> keeper; // before the file, which points to it
        std::unique_ptr<AtomicFile> file;
        std::shared_ptr<QPromise<WriteResult>> promise;
        std::chrono::steady_clock::time_point at;
    };

    // The file and keeper write asks for, not yet opened.
    static Made prepared(const Write& write);
    void make(Write write, const Step& before, const Step& bytesWritten,
              std::shared_ptr<QPromise<WriteResult>> promise);
    void flushGroups();
    bool groupIsDue(std::chrono::steady_clock::time_point now) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::size_t m_groupFiles; // at most kGroupFiles, as the descriptors allow
    std::vector<Made> m_made;       // made, not yet flushed
    int m_making = 0;
    bool m_flushing = false;
    bool m_draining = false;
    bool m_closing = false;
    QThreadPool m_flushPool;
    QThreadPool m_makePool;
    std::thread m_flusher; // last: it starts once the rest is there
};
