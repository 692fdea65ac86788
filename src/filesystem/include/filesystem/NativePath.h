// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names on Linux are bytes, and Qt reads them as UTF-8: its listings
// leave out every name that is not, and a name read with U+FFFD in place of
// the bad bytes opens another file, the one really named so. A path here
// keeps such a name as it is on disk: each byte that is not part of valid
// UTF-8 becomes a lone low surrogate U+DC80 to U+DCFF, which no UTF-8 text
// decodes to, so the path is never mistaken for another file.
namespace NativePath {

// The path for the bytes of a file name or path.
QString fromBytes(QByteArrayView bytes);

// The bytes a path stands for: the inverse of fromBytes.
QByteArray toBytes(const QString& path);

// Whether Qt can open path by its name: it holds no escaped byte (nor any
// other lone surrogate, which Qt would write as U+FFFD).
bool isNameable(const QString& path);

// The byte the character at index stands for, when it is an escaped byte;
// for reports that show such names as \xff.
std::optional<uchar> escapedByteAt(const QString& path, qsizetype index);

// The path as text to show, each escaped byte as U+FFFD.
QString forDisplay(const QString& path);

// The absolute path with every link and dot resolved by the file system,
// by its bytes; empty when it names nothing.
QString canonical(const QString& path);

} // namespace NativePath
