#include "CliFixtures.h"

#include "ImageFile.h"

#include <QDirIterator>
#include <QImageReader>
#include <QProcess>

namespace CliFixtures {

QImage framed(QSize size, QRect art, QColor margin)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(margin);
    for (int y = art.top(); y <= art.bottom(); ++y) {
        for (int x = art.left(); x <= art.right(); ++x)
            image.setPixel(x, y, qRgb(150, 20, 30));
    }
    return image;
}

bool writeFramed(const QString& path, const FileType& type, QSize size, QRect art, QColor margin)
{
    return ImageFile::save(framed(size, art, margin), path, type);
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
        entries << base.relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    entries.sort();
    return entries;
}

Run trimlet(const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(TRIMLET_EXE), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace CliFixtures
