// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixtures.h"

#include "ImageFile.h"
#include "ImageFixtures.h"

#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <unistd.h>

namespace CliFixtures {

// Gives the command-line tests their image files, a look at what a run left on disk, and the run
// itself as a child process. Failures come back as values to compare: false, an invalid size, or a
// Run still holding its defaults.
bool writeFramed(const QString& path, const FileType& type, QSize size, QRect art, QColor margin)
{
    return ImageFile::save(ImageFixtures::framed(size, art, margin), path, type).ok();
}

QSize sizeOf(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

QStringList listing(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder sub holding a.png gives "sub/" and "sub/a.png".
        entries << base.relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    entries.sort();
    return entries;
}

Run trimlet(const QStringList& arguments, const QString& workingFolder, std::optional<uint> asUser)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    if (asUser) {
        const uint user = *asUser;
        process.setChildProcessModifier([user] {
            // The group goes first, since after setuid() the process may no longer be allowed to
            // change it; if either call fails, the child ends before trimlet starts.
            if (::setgid(user) != 0 || ::setuid(user) != 0)
                ::_exit(99);
        });
    }
    process.start(QStringLiteral(TRIMLET_EXE), arguments);
    Run run;
    // After a failed start, a crash or 120 seconds without an end, exitCode stays -1, which no
    // normal exit gives.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace CliFixtures
