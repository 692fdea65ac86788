// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SaveNaming.h"

#include <QFileInfo>

QString savedNameSuffix()
{
    return QStringLiteral("-cropped");
}

QString suggestedSaveName(const QString& path, const FileType& type)
{
    const QFileInfo info(path);
    QString extension = info.suffix();
    if (extension.isEmpty())
        extension = type.preferredExtension();
    return info.completeBaseName() + savedNameSuffix() + QLatin1Char('.') + extension;
}

QString suggestedSavePath(const QString& path, const FileType& type)
{
    return path.chopped(QFileInfo(path).fileName().size()) + suggestedSaveName(path, type);
}
