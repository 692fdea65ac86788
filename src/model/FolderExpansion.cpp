#include "FolderExpansion.h"

#include "ImageFile.h"

#include <algorithm>
#include <QCollator>
#include <QDir>
#include <QFileInfo>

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
        const QFileInfo info(path);
        if (!info.isDir()) {
            result << path;
            continue;
        }
        // Without QDir::Hidden the listing leaves out dot files and whatever
        // else the file system marks hidden; sub-folders are listed, never
        // entered.
        const QDir dir(path);
        QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const QString& name) { return !hasAcceptedImageName(name); }),
                    names.end());
        sortNaturally(names);
        for (const QString& name : std::as_const(names))
            result << dir.filePath(name);
    }
    return result;
}

} // namespace FolderExpansion
