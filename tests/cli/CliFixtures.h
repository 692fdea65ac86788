// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/FileType.h"

#include <optional>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>

// Files and processes the command-line tests make for themselves; reading
// and writing raw bytes comes from the image-file tests' ImageFixtures.
namespace CliFixtures {

// A 96 × 80 image whose artwork sits at 16, 32 and is 48 × 32: edges on
// 16-pixel blocks, so JPEG keeps the margin clean.
inline const QSize kSize{96, 80};
inline const QRect kArt{16, 32, 48, 32};

// Writes ImageFixtures::framed(…) at path as type, through the program's own writer (the
// only one here that writes GIF).
bool writeFramed(const QString& path, const FileType& type, QSize size, QRect art,
                 QColor margin = Qt::transparent);

// The size of the image at path; invalid when it does not decode.
QSize sizeOf(const QString& path);

// Every entry below folder, relative to it and sorted, folders with a
// trailing slash: a picture of what a run wrote.
QStringList listing(const QString& folder);

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built trimlet with arguments in workingFolder and waits for it;
// as the user with that id when one is given (which needs root), from a
// copy of the program kept where that user can reach it. It speaks the
// language of locale, English unless told, whatever the desktop running
// the tests speaks.
Run trimlet(const QStringList& arguments, const QString& workingFolder,
            std::optional<uint> asUser = std::nullopt,
            const QString& locale = QStringLiteral("C.UTF-8"));

// What a run reads and where it writes, beyond its arguments: input is
// its standard input, and output, when not -1, the file descriptor its
// standard output goes to instead of Run::out.
struct Streams
{
    QByteArray input;
    int output = -1;
};

// Runs the built trimlet as trimlet(…) does, with those streams.
Run trimletWith(const QStringList& arguments, const QString& workingFolder, const Streams& streams);

// Runs the built trimlet as trimlet(…) does, but on a pseudo-terminal of
// its own: its standard input, output and error are the terminal, and
// Run::out is all the terminal was sent (the terminal's "\r\n" for each
// new line), Run::err empty.
Run trimletOnTerminal(const QStringList& arguments, const QString& workingFolder);

// Why trimlet(…, workingFolder, user) cannot run, or empty when it can.
QString cannotRunAs(uint user, const QString& workingFolder);

// One line of --json, as an object; empty when it is none.
QJsonObject jsonOf(const QString& line);
// A rectangle as --json gives one (x, y, width, height); null for none.
QRect rectOf(const QJsonObject& object);
// The "kept" rectangle of a --json line's object.
QRect keptOf(const QJsonObject& object);

} // namespace CliFixtures
