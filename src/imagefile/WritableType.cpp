// SPDX-License-Identifier: GPL-3.0-or-later
#include "WritableType.h"

#include <QImageWriter>

namespace ImageFile {

FileType writableType(const FileType& requested, const QStringList& writableIdentifiers)
{
    if (writableIdentifiers.contains(requested.identifier()))
        return requested;
    return FileType::png();
}

QStringList writableIdentifiers()
{
    // Asked once: the writers do not change while the program runs, and
    // asking Qt takes its plugin loader's lock, which every save and every
    // encode of a batch would otherwise queue for.
    static const QStringList identifiers = [] {
        QStringList result;
        const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
        for (const QByteArray& format : formats) {
            if (const auto type = FileType::fromQtFormat(format)) {
                if (!result.contains(type->identifier()))
                    result << type->identifier();
            }
        }
        return result;
    }();
    return identifiers;
}

} // namespace ImageFile
