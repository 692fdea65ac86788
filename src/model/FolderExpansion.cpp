// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FolderExpansion.h"

#include "filesystem/NativePath.h"
#include "imagefile/FileType.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace FolderExpansion {

namespace {

// Qt's collator ignores numeric mode in the C/POSIX locale, so a program
// started with LANG=C would sort img10 before img2; English rules stand in.
QCollator naturalCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool isFolder(const QByteArray& path)
{
    struct stat status;
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder itself, not a link to one; asked of the file system only where
// the listing does not say.
bool isRealFolder(DIR* dir, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat status;
    return ::fstatat(::dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

// The accepted image names directly in folder, dot files (what Linux counts
// as hidden) left out, in listing order. Read with readdir rather than
// QDir: QDir leaves out names that are not UTF-8 and broken links, and both
// must reach the opening step to be counted. Anything else named like an
// image (a folder, a pipe) is listed too and fails there. With folders
// given, the folders inside that are no links are listed too, whatever
// their names, and also gathered in folders.
QStringList imageNamesIn(const QByteArray& folder, QSet<QString>* folders = nullptr)
{
    QStringList names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = NativePath::fromBytes(entry->d_name);
        if (folders && isRealFolder(dir, *entry)) {
            folders->insert(name);
            names << name;
        } else if (hasAcceptedImageName(name)) {
            names << name;
        }
    }
    ::closedir(dir);
    return names;
}

// What an expansion leaves out besides hidden names: with a suffix, the
// files named as a folder-mate's output, counted in skipped.
struct Outputs
{
    QString suffix;
    qsizetype skipped = 0;
};

// Those of names that are files named as a folder-mate's output: the
// mate's base name followed by suffix.
QSet<QString> outputNames(const QStringList& names, const QSet<QString>& folders,
                          const QString& suffix)
{
    QSet<QString> bases;
    for (const QString& name : names) {
        if (!folders.contains(name))
            bases.insert(QFileInfo(name).completeBaseName());
    }
    QSet<QString> outputs;
    for (const QString& name : names) {
        const QString base = QFileInfo(name).completeBaseName();
        if (!folders.contains(name) && base.endsWith(suffix) &&
            bases.contains(base.chopped(suffix.size())))
            outputs.insert(name);
    }
    return outputs;
}

void expandInto(QStringList& result, const QString& path, const QByteArray& native, bool recursive,
                Outputs& outputs)
{
    QSet<QString> folders;
    QStringList names = imageNamesIn(native, recursive ? &folders : nullptr);
    if (!outputs.suffix.isEmpty()) {
        const QSet<QString> left = outputNames(names, folders, outputs.suffix);
        outputs.skipped += left.size();
        names.removeIf([&left](const QString& name) { return left.contains(name); });
    }
    sortNaturally(names);
    const QDir dir(path);
    for (const QString& name : std::as_const(names)) {
        const QString entry = dir.filePath(name);
        if (folders.contains(name))
            expandInto(result, entry, NativePath::toBytes(entry), true, outputs);
        else
            result << entry;
    }
}

QStringList expanding(const QStringList& paths, bool recursive, Outputs& outputs)
{
    QStringList result;
    for (const QString& path : paths) {
        const QByteArray native = NativePath::toBytes(path);
        if (isFolder(native))
            expandInto(result, path, native, recursive, outputs);
        else
            result << path;
    }
    return result;
}

QStringList expanding(const QStringList& paths, bool recursive)
{
    Outputs none;
    return expanding(paths, recursive, none);
}

} // namespace

bool hasAcceptedImageName(const QString& path)
{
    return FileType::fromExtension(QFileInfo(path).suffix().toLower()).has_value();
}

void sortNaturally(QStringList& names)
{
    const QCollator collator = naturalCollator();
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
}

QStringList expandingFolders(const QStringList& paths)
{
    // Sub-folders are listed, never entered.
    return expanding(paths, false);
}

QStringList expandingFoldersRecursively(const QStringList& paths)
{
    return expanding(paths, true);
}

QStringList expandingFoldersWithoutOutputs(const QStringList& paths, bool recursive,
                                           const QString& suffix, qsizetype& skipped)
{
    Outputs outputs{suffix, 0};
    QStringList result = expanding(paths, recursive, outputs);
    skipped = outputs.skipped;
    return result;
}

} // namespace FolderExpansion
