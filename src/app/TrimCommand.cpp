#include "TrimCommand.h"

#include "CropEngine.h"
#include "CropModel.h"
#include "DecodeCost.h"
#include "FolderExpansion.h"
#include "ImageFile.h"
#include "ImageOpening.h"
#include "MemoryBudget.h"
#include "OrderedParallel.h"
#include "SaveNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QSize>

namespace {

// What became of one path. Small on purpose: the pixels never leave the
// worker, so results waiting for their turn in the output cost nothing.
struct Outcome
{
    enum class Kind { Skipped, NoArtwork, Unchanged, Trimmed, WriteFailed };

    Kind kind = Kind::Skipped;
    QSize size;
    QRect kept;
    QString target; // the file written or tried
};

QString targetPath(const QString& source, const FileType& type, const TrimOptions& options)
{
    switch (options.destination) {
    case TrimOptions::Destination::Source:
        return source;
    case TrimOptions::Destination::Folder:
        return QDir(options.outputFolder).filePath(suggestedSaveName(source, type));
    case TrimOptions::Destination::NextToSource:
        break;
    }
    return QFileInfo(source).dir().filePath(suggestedSaveName(source, type));
}

Outcome trimOne(const QString& path, const TrimOptions& options)
{
    Outcome outcome;
    std::optional<QImage> trimmed;
    FileType type = FileType::png();
    ImageFile::SourceTraits source;
    {
        // Scoped so the decoded image is released before the encoder
        // allocates its own memory.
        const auto opened = openImage(path);
        if (!opened)
            return outcome;
        outcome.size = opened->image.size();
        const auto rect = CropEngine::contentRect(opened->profile, options.tolerance);
        if (!rect) {
            outcome.kind = Outcome::Kind::NoArtwork;
            return outcome;
        }
        outcome.kept = rect->toRect();
        if (outcome.kept.size() == outcome.size) {
            outcome.kind = Outcome::Kind::Unchanged;
            return outcome;
        }
        outcome.kind = Outcome::Kind::Trimmed;
        if (options.dryRun)
            return outcome;
        trimmed = CropEngine::crop(opened->image, *rect);
        type = opened->type;
        source = opened->source;
    }
    outcome.target = targetPath(path, type, options);
    if (!trimmed || !ImageFile::save(*trimmed, outcome.target, type, source))
        outcome.kind = Outcome::Kind::WriteFailed;
    return outcome;
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString reportLine(const QString& path, const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::NoArtwork:
        return path + QStringLiteral(": no artwork");
    case Outcome::Kind::Unchanged:
        return path + QStringLiteral(": unchanged");
    default:
        break;
    }
    return QStringLiteral("%1: %2 -> %3+%4+%5")
        .arg(path, sizeText(outcome.size), sizeText(outcome.kept.size()))
        .arg(outcome.kept.x())
        .arg(outcome.kept.y());
}

} // namespace

int runTrim(const TrimOptions& options, QTextStream& out, QTextStream& err)
{
    if (options.destination == TrimOptions::Destination::Folder &&
        !QFileInfo(options.outputFolder).isDir()) {
        err << QCoreApplication::translate(
                   "CommandLine", "trimlet: The output folder “%1” does not exist or is no folder.")
                   .arg(options.outputFolder)
            << Qt::endl;
        return 2;
    }

    const QStringList paths = FolderExpansion::expandingFolders(options.paths);
    if (paths.isEmpty()) {
        // Only folders without a single image name get here; a script
        // should hear that nothing was trimmed.
        err << CropModel::noImagesMessage() << Qt::endl;
        return 1;
    }
    qsizetype skipped = 0;
    qsizetype failed = 0;
    MemoryBudget budget(MemoryBudget::defaultCapacity());
    OrderedParallel::map(
        paths, OrderedParallel::coreCount(),
        [&options, &budget](const QString& path) {
            // The decoded image and, while both are alive, its trimmed copy.
            const MemoryBudget::Lease lease(budget, 2 * ImageFile::decodeCost(path));
            return std::make_pair(path, trimOne(path, options));
        },
        [&](const std::pair<QString, Outcome>& result) {
            const auto& [path, outcome] = result;
            if (outcome.kind == Outcome::Kind::Skipped) {
                ++skipped;
            } else if (outcome.kind == Outcome::Kind::WriteFailed) {
                ++failed;
                err << CropModel::writeFailureMessage(outcome.target) << Qt::endl;
            } else {
                out << reportLine(path, outcome) << Qt::endl;
            }
        });

    if (skipped > 0)
        err << CropModel::skipMessage(skipped) << Qt::endl;
    return skipped == 0 && failed == 0 ? 0 : 1;
}
