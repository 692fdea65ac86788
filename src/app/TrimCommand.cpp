#include "TrimCommand.h"

#include "CropEngine.h"
#include "CropModel.h"
#include "DecodeCost.h"
#include "FolderExpansion.h"
#include "ImageFile.h"
#include "ImageOpening.h"
#include "MemoryBudget.h"
#include "NativePath.h"
#include "OrderedParallel.h"
#include "SaveNaming.h"
#include "TrimReport.h"

#include <cerrno>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// A trimmed image on its way from a worker to the file: encoded there, so
// only the bytes wait for their turn.
struct Pending
{
    TrimOutcome outcome;
    QByteArray encoded;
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
    // The source's own spelling of its folder, so the report names the
    // file as the user would.
    return source.chopped(QFileInfo(source).fileName().size()) + suggestedSaveName(source, type);
}

WriteMode writeMode(const TrimOptions& options)
{
    if (options.destination == TrimOptions::Destination::Source)
        return WriteMode::OverExisting;
    return options.overwrite ? WriteMode::CreateOrReplaceFile : WriteMode::CreateNew;
}

// One file however its path is spelled: the folder resolved, and for a
// source written over, the link it names.
QString identityOf(const QString& target, WriteMode mode)
{
    const QFileInfo info(target);
    if (mode == WriteMode::OverExisting && info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

Pending trimOne(const QString& path, const TrimOptions& options)
{
    Pending pending;
    TrimOutcome& outcome = pending.outcome;
    std::optional<QImage> trimmed;
    FileType type = FileType::png();
    ImageFile::SourceTraits source;
    {
        // Scoped so the decoded image is released before the encoder
        // allocates its own memory.
        auto opened = openImageWithReason(path);
        if (const auto* failure = std::get_if<ImageFile::LoadFailure>(&opened)) {
            outcome.reason = failure->reason();
            return pending;
        }
        const OpenedImage& image = std::get<OpenedImage>(opened);
        outcome.size = image.image.size();
        const auto rect = CropEngine::contentRect(image.profile, options.tolerance);
        if (!rect) {
            outcome.kind = TrimOutcome::Kind::NoArtwork;
            return pending;
        }
        outcome.kept = rect->toRect();
        if (outcome.kept.size() == outcome.size) {
            outcome.kind = TrimOutcome::Kind::Unchanged;
            return pending;
        }
        outcome.kind = TrimOutcome::Kind::Trimmed;
        if (options.dryRun)
            return pending;
        trimmed = CropEngine::crop(image.image, *rect);
        type = image.type;
        source = image.source;
    }
    outcome.target = targetPath(path, type, options);
    const ImageFile::Encoded encoded =
        trimmed ? ImageFile::encode(*trimmed, type, source)
                : ImageFile::Encoded{{}, CommandLine::tr("couldn’t crop the image")};
    if (!encoded.error.isEmpty()) {
        outcome.kind = TrimOutcome::Kind::WriteFailed;
        outcome.reason = encoded.error;
        return pending;
    }
    pending.encoded = encoded.bytes;
    return pending;
}

// Writes a trimmed image, in input order so the first path to a name is
// the one written, and never twice to one file in a run.
void writeOut(Pending& pending, const TrimOptions& options, QSet<QString>& written)
{
    TrimOutcome& outcome = pending.outcome;
    const WriteMode mode = writeMode(options);
    const QString identity = identityOf(outcome.target, mode);
    if (written.contains(identity)) {
        outcome.kind = TrimOutcome::Kind::AlreadyWritten;
        outcome.reason = CommandLine::tr("already written in this run");
        return;
    }
    const WriteResult result = writeAtomically(outcome.target, pending.encoded, mode);
    pending.encoded.clear();
    if (result) {
        written.insert(identity);
        return;
    }
    outcome.kind = TrimOutcome::Kind::WriteFailed;
    outcome.reason = result.error == EEXIST && mode == WriteMode::CreateNew
                         ? CommandLine::tr("already exists; use --overwrite to replace it")
                         : CommandLine::tr("couldn’t write: %1").arg(result.reason);
}

} // namespace

int runTrim(const TrimOptions& options, QTextStream& out, QTextStream& err)
{
    // A folder whose name Qt cannot name would be taken for another one.
    if (options.destination == TrimOptions::Destination::Folder &&
        (!NativePath::isNameable(options.outputFolder) ||
         !QFileInfo(options.outputFolder).isDir())) {
        err << CommandLine::tr("trimlet: The output folder “%1” does not exist or is no folder.")
                   .arg(TrimReport::escaped(options.outputFolder))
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
    QSet<QString> written;
    MemoryBudget budget(MemoryBudget::defaultCapacity());
    OrderedParallel::map(
        paths, OrderedParallel::coreCount(), budget,
        [](const QString& path) { return ImageFile::trimCost(path); },
        [&options, &budget](const QString& path) {
            Pending pending = trimOne(path, options);
            // The bytes wait for their turn to be written: they count against
            // the decodes until then.
            budget.hold(pending.encoded.size());
            return std::make_pair(path, std::move(pending));
        },
        [&](std::pair<QString, Pending> result) {
            auto& [path, pending] = result;
            const qsizetype encodedBytes = pending.encoded.size();
            const TrimOutcome& outcome = pending.outcome;
            if (outcome.kind == TrimOutcome::Kind::Trimmed && !options.dryRun)
                writeOut(pending, options, written);
            budget.hold(-encodedBytes);
            if (outcome.kind == TrimOutcome::Kind::Skipped)
                ++skipped;
            else if (outcome.kind == TrimOutcome::Kind::WriteFailed ||
                     outcome.kind == TrimOutcome::Kind::AlreadyWritten)
                ++failed;
            if (const QString line = TrimReport::errorLine(path, outcome); !line.isEmpty())
                err << line << Qt::endl;
            if (options.json)
                out << TrimReport::jsonLine(path, outcome) << Qt::endl;
            else if (const QString line = TrimReport::textLine(path, outcome); !line.isEmpty())
                out << line << Qt::endl;
        });

    if (skipped > 0)
        err << CropModel::skipMessage(skipped) << Qt::endl;
    return skipped == 0 && failed == 0 ? 0 : 1;
}
