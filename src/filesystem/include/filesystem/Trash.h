// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesystem/FileIdentity.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <sys/types.h>

// The user's trash as the freedesktop desktops keep it, so that a file put
// there shows in any file manager with its way back: the home trash under
// $XDG_DATA_HOME/Trash for files on the same file system, and the volume's
// own trash at its top folder for files elsewhere. Each trashed file is
// files/NAME with info/NAME.trashinfo beside it saying where it came from
// and when. The pure parts (which trash, which name, what the info says)
// are apart from the few calls that touch the disk.
namespace Trash {

// Why something could not be done.
struct Failure
{
    int error = 0;  // errno of the step that failed; 0 for a reason of our own
    QString reason; // worded to follow a colon
};

// One trash folder that a file may go to.
struct Place
{
    QByteArray dir;    // holds files/ and info/
    QByteArray topdir; // the volume's top folder; empty for the home trash
    // A per-user folder under the volume's shared .Trash, which must exist
    // already; the others are made when missing.
    bool shared = false;
    friend bool operator==(const Place&, const Place&) = default;
};

// A file kept in the trash, as made by keep().
struct Entry
{
    QByteArray file; // dir/files/NAME
    QByteArray info; // dir/info/NAME.trashinfo
    // The absolute path it was kept from, which the info names.
    QByteArray originalPath;
    // The kept file as it was once there, to tell it from another put at
    // its name later.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
};

// --- Pure ------------------------------------------------------------------

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that is unset, empty
// or not absolute.
QByteArray homeTrash(const QByteArray& dataHome, const QByteArray& home);

// Where a file on fileDevice goes, best first: the home trash when it is on
// that file system, else the volume's $topdir/.Trash/$uid (only when
// sharedTrashUsable: .Trash is a folder with the sticky bit and no link),
// then $topdir/.Trash-$uid.
QList<Place> places(dev_t fileDevice, dev_t homeDevice, const QByteArray& homeTrashDir,
                    const QByteArray& topdir, bool sharedTrashUsable, uid_t uid);

// The top folder of the file system folder is on: the highest folder up
// from it on the same device. deviceOf gives a folder's device, none when it
// cannot be looked at; folder is absolute.
QByteArray topdirOf(const QByteArray& folder,
                    const std::function<std::optional<dev_t>(const QByteArray&)>& deviceOf);

// The Path= value: the path percent-encoded (slashes kept), relative to
// topdir when it is under it, else absolute.
QByteArray pathField(const QByteArray& absolutePath, const QByteArray& topdir);

// The whole .trashinfo text for a file deleted at deleted, in local time.
QByteArray infoText(const QByteArray& pathField, const QDateTime& deleted);

// The name to try on attempt 0, 1, 2, …: the file's own, then "a.2.png",
// "a.3.png", …; shortened where needed so that NAME.trashinfo fits in a
// file name, without cutting a UTF-8 character.
QByteArray candidateName(const QByteArray& name, int attempt);

// --- On disk ---------------------------------------------------------------

// Keeps the regular file named name in the folder open at dir (whose path
// is folder) in the trash of its file system: as a hard link where it can,
// so the trash holds the very file and a later rename over the name only
// detaches it; else as a copy of its bytes, which takes its name only when
// whole. The home trash is looked for in the data or home folder as it
// resolves, links and all; no link below it is followed. The file must stay as it is
// meanwhile; the caller checks that. deleted is what the info records.
struct Kept
{
    std::optional<Entry> entry;
    Failure failure; // when there is no entry
};
Kept keep(int dir, const QByteArray& folder, const QByteArray& name, const QDateTime& deleted);

// What keep() would find before it puts anything in the trash, without
// making a folder: none when a trash of the file's volume is there, or could
// be made, and takes new entries of this user; else the failure keep()
// would give. A disk that fills up or a copy that fails is not foreseen.
std::optional<Failure> check(int dir, const QByteArray& folder, const QByteArray& name);

// Takes what keep() made out of the trash again: the replacement it was
// made for did not happen.
void discard(const Entry& entry);

// Whether the entry is still in the trash, as keep() left it.
bool isPresent(const Entry& entry);

// Puts the entry back at its original path over the file there, in one
// step, if that file is still expected (compared as FileIdentity does, its
// bytes deciding when only the status change time moved); then its info
// goes. Where the trash is on another mount the bytes are copied over the
// file atomically instead, and the entry removed.
struct Restored
{
    enum class Kind { Done, Gone, Changed, Failed };
    Kind kind = Kind::Failed;
    QString reason; // for Failed
};
Restored restore(const Entry& entry, const FileIdentity& expected);

// --- For tests ---------------------------------------------------------------

// While set, keep() copies where it would make a hard link, and calls
// afterChunk after each chunk of the copy is written; false fails the copy
// there, as a failed write would. Set and reset while no file is being kept.
void copyForTests(std::function<bool()> afterChunk);

} // namespace Trash
