// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SaveNaming.h"

#include "filesystem/NativePath.h"
#include "imagefile/ImageFile.h"
#include "model/Sentences.h"

#include <QFileInfo>
#include <sys/stat.h>

// Suggests names for cropped copies and turns a name the user chose into a path and type to write.
// The extension decides the type: withExtension adds one where it is missing, then saveTarget
// looks it up among the writable types and returns a failure when it finds none.
QString savedNameSuffix()
{
    return QStringLiteral("-cropped");
}

QString suggestedSaveName(const QString& path, const FileType& type, const QString& suffix)
{
    const QFileInfo info(path);
    QString extension = info.suffix();
    if (extension.isEmpty())
        extension = type.preferredExtension();
    // Only the last extension moves behind the suffix: "a.b.png" with "-cropped" gives
    // "a.b-cropped.png".
    return info.completeBaseName() + suffix + QLatin1Char('.') + extension;
}

QString suggestedSavePath(const QString& path, const FileType& type, const QString& suffix)
{
    // Chopping just the file name keeps the folder as written: "/x/a.png" loses five characters
    // and leaves "/x/", and a bare "a.png" stays relative.
    return path.chopped(QFileInfo(path).fileName().size()) + suggestedSaveName(path, type, suffix);
}

namespace {

// The extension a name without one gets for a file of type at path.
QString extensionFor(const QString& path, const FileType& type)
{
    const QString own = QFileInfo(path).suffix();
    // A JPEG called "a.jpg" passes on "jpg", while one misnamed "a.png" gets the type's preferred
    // extension.
    return FileType::fromExtension(own) == type ? own : type.preferredExtension();
}

// Anything at path, a dangling link too.
bool standsThere(const QString& path)
{
    struct stat status;
    return ::lstat(NativePath::toBytes(path).constData(), &status) == 0;
}

} // namespace

QString withExtension(const QString& chosen, const QString& sourcePath, const FileType& source)
{
    if (!QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    // "copy." is "copy" with its extension, not "copy..jpeg".
    return (chosen.endsWith(QLatin1Char('.')) ? chosen : chosen + QLatin1Char('.')) +
           extensionFor(sourcePath, source);
}

Result<SaveTarget> saveTarget(const QString& chosen, const QString& sourcePath,
                              const FileType& source)
{
    const QString path = withExtension(chosen, sourcePath, source);
    const QString extension = QFileInfo(path).suffix();
    const QList<FileType> writable = ImageFile::writableTypes();
    const auto type = FileType::fromExtension(extension);
    if (!type || !writable.contains(*type)) {
        QStringList extensions;
        for (const FileType& each : writable)
            extensions << QLatin1Char('.') + each.preferredExtension();
        return Failure(Failure::Kind::Refused,
                       Sentences::unwritableName(path, extension, extensions));
    }
    // Checked only when an extension was added, since the path then differs from the name the
    // caller passed in.
    if (path != chosen && standsThere(path))
        return Failure(Failure::Kind::AlreadyExists, Sentences::nameTaken(path));
    return SaveTarget{path, *type};
}
