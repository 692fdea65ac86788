// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FolderExpansion.h"

#include "imagefile/ImageFile.h"
#include "imagefile/NativePath.h"

#include <algorithm>
#include <dirent.h>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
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

// The accepted image names directly in folder, dot files (what Linux counts
// as hidden) left out, in listing order. Read with readdir rather than
// QDir: QDir leaves out names that are not UTF-8 and broken links, and both
// must reach the opening step to be counted. Anything else named like an
// image (a folder, a pipe) is listed too and fails there.
QStringList imageNamesIn(const QByteArray& folder)
{
    QStringList names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = NativePath::fromBytes(entry->d_name);
        if (hasAcceptedImageName(name))
            names << name;
    }
    ::closedir(dir);
    return names;
}

} // namespace

bool hasAcceptedImageName(const QString& path)
{
    const auto type = FileType::fromExtension(QFileInfo(path).suffix().toLower());
    if (!type)
        return false;
    const QList<FileType>& accepted = ImageFile::acceptedTypes();
    return std::any_of(accepted.begin(), accepted.end(),
                       [&](const FileType& t) { return type->conformsTo(t); });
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
    QStringList result;
    for (const QString& path : paths) {
        const QByteArray native = NativePath::toBytes(path);
        if (!isFolder(native)) {
            result << path;
            continue;
        }
        // Sub-folders are listed, never entered.
        QStringList names = imageNamesIn(native);
        sortNaturally(names);
        const QDir dir(path);
        for (const QString& name : std::as_const(names))
            result << dir.filePath(name);
    }
    return result;
}

} // namespace FolderExpansion
