// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

// A list of paths handed over in a file, as find writes one.
namespace PathList {

// The paths in the file at path ("-" for standard input), each ended by a
// new line or, with nulSeparated, by a NUL byte; the last may go without.
// Every byte of a name is kept, a name that is not UTF-8 too (see
// NativePath), and empty names are left out. Fails with the system's
// reason when the file cannot be read.
Result<QStringList> read(const QString& path, bool nulSeparated);

// The whole content of the file open at fd, from where it stands; none
// when a read fails, errno saying why. Standard input's image comes so too.
std::optional<QByteArray> readAll(int fd);

} // namespace PathList
