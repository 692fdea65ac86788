#pragma once

#include "FileType.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// Files and processes the command-line tests make for themselves; reading
// and writing raw bytes comes from the image-file tests' ImageFixtures.
namespace CliFixtures {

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

// Runs the built trimlet with arguments in workingFolder and waits for it.
Run trimlet(const QStringList& arguments, const QString& workingFolder);

} // namespace CliFixtures
