// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "filesystem/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

// What a write came to: done, or why not. A failure is NotWritable with the
// errno of the step that failed, AlreadyExists for a new name that is taken,
// Refused for a reason of our own, ChangedOnDisk when the file to replace
// was no longer the one expected (see AtomicFile::expect), or for a copy,
// the file to copy, and OriginalNotKept when the file to replace could not
// be kept (see AtomicFile::Keeper): nothing was written.
using WriteResult = Result<void>;

// Which file a write may land on, and what it may replace. A regular file
// replaced gives the new one its mode, owner and group, and its extended
// attributes (its access list among them) where the file system holds
// them; when the owner cannot be kept, nothing is replaced.
enum class WriteMode {
    // Over a file the user opened: a symbolic link at the path is followed to
    // the file it names. A missing file is created.
    OverExisting,
    // A new name: never follows a link and never replaces anything there.
    CreateNew,
    // A new name that may replace a regular file there, but never a link or
    // anything else.
    CreateOrReplaceFile,
    // A name the user confirmed replacing: whatever file or link is there is
    // replaced itself, a link is never written through. A folder is not.
    CreateOrReplaceEntry,
};

// Writes a file so that the name always holds either its complete old
// content or the complete new one. The bytes go into an unnamed file in the
// target's folder (O_TMPFILE), which gets a name only at commit, so a run
// killed halfway leaves nothing behind. Where the file system has no
// unnamed files, a short random name in the same folder is used instead,
// removed on every failure. Destroyed before commit, it changes nothing.
class AtomicFile
{
    Q_DECLARE_TR_FUNCTIONS(AtomicFile)

public:
    enum class Temporary {
        Unnamed, // falls back to Named where the file system has none
        Named,
    };

    // Keeps the regular file a commit replaces somewhere it can come back
    // from, before the new file takes its name.
    class Keeper
    {
    public:
        virtual ~Keeper() = default;
        // Keeps the file name in the folder open at dir (whose path is
        // folder); it must not change the file's bytes.
        virtual WriteResult keep(int dir, const QByteArray& folder, const QByteArray& name) = 0;
        // The file kept was not replaced after all: what keep made goes.
        virtual void discard() = 0;
        // What keep would come to, as far as can be known without keeping
        // anything; a keeper that cannot tell says yes.
        virtual WriteResult check(int /*dir*/, const QByteArray& /*folder*/,
                                  const QByteArray& /*name*/) const
        {
            return {};
        }
    };

    AtomicFile(const QString& path, WriteMode mode, Temporary temporary = Temporary::Unnamed);
    // The file name in the folder open at dir, whose path is folder: the
    // folder is the one opened, never looked up by its path again (the
    // trash opens its folders without following links).
    AtomicFile(int dir, const QByteArray& folder, const QByteArray& name, WriteMode mode,
               Temporary temporary = Temporary::Unnamed);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The file the target must still be when it is replaced, if it is there
    // at all: another program that changed or replaced it meanwhile keeps
    // its version, and the commit says ChangedOnDisk. Checked at open and
    // once more just before the new file takes the name. Call before open.
    void expect(const FileIdentity& identity) { m_expected = identity; }
    // Has keeper keep the file replaced, if one is, at the last moment
    // before the replacement: a commit whose file cannot be kept writes
    // nothing and fails as OriginalNotKept. The keeper must outlive the commit.
    void keepReplacedWith(Keeper* keeper) { m_keeper = keeper; }
    // The permissions a new file gets, where it would otherwise get what
    // any program's new file gets; it stays private until the commit. One
    // that replaces another takes that one's all the same. Call before open.
    void setPermissions(std::uint32_t mode) { m_permissions = mode & 07777; }

    // Checks the target against the mode and makes the temporary file.
    WriteResult open();
    // What a write would find before its bytes go anywhere, making
    // nothing: open()'s checks of the target, whether its folder takes a
    // new file and whether the file replaced could keep its owner and be
    // kept (see keepReplacedWith). What only writing shows, such as a full
    // disk or another program's change, is not foreseen.
    WriteResult check();
    // Appends to the temporary file; a failure is kept for commit.
    void write(QByteArrayView bytes);
    // Has the disk start on the written bytes, without waiting for them:
    // many files committed at once then find their bytes mostly written.
    void startWriteback();
    // Makes the written bytes the file at the path, or says why not.
    WriteResult commit();

    // The temporary file's name in the target's folder while it has one.
    QString temporaryName() const;

private:
    WriteResult fail(int error, QString reason = {});
    WriteResult refuse(QString reason);
    WriteResult taken();
    WriteResult changed();
    WriteResult reachTarget();
    WriteResult openFolder();
    WriteResult takeFolder();
    WriteResult checkTarget();
    WriteResult ownerCanBeKept() const;
    WriteResult confirmExpected();
    bool stillExpected();
    WriteResult makeTemporary();
    WriteResult keepOwnerAndMode();
    WriteResult keepAttributes();
    WriteResult keepReplaced();
    WriteResult publish();
    WriteResult finish();
    WriteResult linkUnder(const QByteArray& name);
    void removeTemporaryName();

    QByteArray m_path;
    WriteMode m_mode;
    Temporary m_temporary;
    QByteArray m_folder;
    QByteArray m_name; // the target's entry in its folder
    int m_dir = -1;
    bool m_dirGiven = false;
    bool m_dirSyncable = false;
    int m_fd = -1;
    QByteArray m_temporaryName;
    bool m_replacing = false;
    // The replaced regular file's mode and owner, which the new file takes.
    struct Kept
    {
        std::uint32_t mode = 0;
        std::uint32_t uid = 0;
        std::uint32_t gid = 0;
    };
    std::optional<Kept> m_kept;
    std::optional<std::uint32_t> m_permissions;
    std::optional<FileIdentity> m_expected;
    WriteResult m_writeError;
    Keeper* m_keeper = nullptr;
};

// Writes bytes at path as one AtomicFile, expecting the file there to be
// expected when that is given.
// With keeper, the file replaced is kept first (see AtomicFile::keepReplacedWith).
WriteResult writeAtomically(const QString& path, QByteArrayView bytes, WriteMode mode,
                            const std::optional<FileIdentity>& expected = std::nullopt,
                            AtomicFile::Keeper* keeper = nullptr);

// Writes the bytes of the file at source at path as one AtomicFile, a
// chunk at a time. A source that changes while it is read is not copied,
// nor, with expectedSource, one that is no longer that file: nothing is
// written, and the result says changedOnDisk.
WriteResult copyAtomically(const QString& source, const QString& path, WriteMode mode,
                           const std::optional<FileIdentity>& expectedSource = std::nullopt);

// The bytes of the file at source, read whole, on the same terms as a copy
// reads them: it is not read when it is no longer expectedSource, and one
// that changes while it is read gives ChangedOnDisk.
Result<QByteArray> readUnchanged(const QString& source,
                                 const std::optional<FileIdentity>& expectedSource = std::nullopt);

// A system error as a reason text: "permission denied".
QString systemErrorText(int error);
