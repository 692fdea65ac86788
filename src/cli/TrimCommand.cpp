// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TrimCommand.h"

#include "cli/DescriptorOutput.h"
#include "engine/CropEngine.h"
#include "filesystem/FileIdentity.h"
#include "filesystem/NativePath.h"
#include "GroupedWrites.h"
#include "imagefile/CodecThreads.h"
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "model/CoreCount.h"
#include "model/FolderExpansion.h"
#include "model/ImageOpening.h"
#include "model/MemoryBudget.h"
#include "model/SaveNaming.h"
#include "model/Sentences.h"
#include "OrderedParallel.h"
#include "PathList.h"
#include "Progress.h"
#include "trim/TrimPlan.h"
#include "TrimReport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A trimmed image on its way from a worker to the file: encoded there, so
// only the bytes wait for their turn.
struct Pending
{
    TrimOutcome outcome;
    QByteArray encoded;
    // The source as it was read, which a write over it expects to replace.
    std::optional<FileIdentity> identity;
    // The source's access and modification times before it was read, for
    // --preserve-times.
    std::optional<std::array<timespec, 2>> times;
};

std::optional<std::array<timespec, 2>> timesOf(const QString& path)
{
    struct stat status;
    if (::stat(NativePath::toBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return std::array<timespec, 2>{status.st_atim, status.st_mtim};
}

// Gives the file written at target the source's times; none on success,
// else the system's reason.
std::optional<QString> keepTimes(const QString& target, const std::array<timespec, 2>& times)
{
    if (::utimensat(AT_FDCWD, NativePath::toBytes(target).constData(), times.data(), 0) == 0)
        return std::nullopt;
    return systemErrorText(errno);
}

QString targetPath(const QString& source, const FileType& type, const TrimOptions& options)
{
    switch (options.destination) {
    case TrimOptions::Destination::Source:
        return source;
    case TrimOptions::Destination::Folder:
        return QDir(options.outputFolder).filePath(suggestedSaveName(source, type, options.suffix));
    case TrimOptions::Destination::Stream:
        return QStringLiteral("-");
    case TrimOptions::Destination::NextToSource:
        break;
    }
    // The source's own spelling of its folder, so the report names the
    // file as the user would.
    return suggestedSavePath(source, type, options.suffix);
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
    if (mode == WriteMode::OverExisting) {
        if (const QString file = NativePath::canonical(target); !file.isEmpty())
            return file;
    }
    const QString folder = NativePath::canonical(info.path());
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

bool isFolder(const QString& path)
{
    struct stat status;
    return ::stat(NativePath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// How the report names the colour that counted as empty: "white" as asked,
// else the colour used, for auto the one the corners gave.
QString backgroundName(const CropEngine::Background& background, const CropEngine::Profile& profile,
                       double tolerance)
{
    if (background.kind() == CropEngine::Background::Kind::White)
        return QStringLiteral("white");
    const QRgb colour = background.kind() == CropEngine::Background::Kind::Auto
                            ? profile.borderColour(tolerance)
                            : background.colour();
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// The plan for the file opened, with the JPEG header of the blocks it
// decoded when the cut is to be in them.
TrimPlan::Plan planOf(const ProfiledFile& image, const QString& path, const TrimPlan::Options& trim)
{
    TrimPlan::Subject subject{image.profile, image.type, image.source.animation.frameCount,
                              std::nullopt};
    subject.levels = image.levels;
    if (TrimPlan::needsJpegHeader(image.type, trim))
        subject.jpegHeader = image.jpegBlocks ? ImageFile::JpegCrop::headerOf(*image.jpegBlocks)
                                              : ImageFile::JpegCrop::readHeader(path);
    return TrimPlan::plan(subject, trim);
}

// Why an image is left as it is by the removal limit, worded to follow a
// colon; none when the limit allows its plan or none was given.
std::optional<QString> overTheLimit(const TrimPlan::Plan& plan, QSize size,
                                    const TrimOptions& options)
{
    if (!options.maxRemove)
        return std::nullopt;
    const auto flag = TrimPlan::flag(plan, size, *options.maxRemove);
    if (!flag)
        return std::nullopt;
    if (flag->reason == TrimPlan::Flag::Reason::NoArtwork)
        return CommandLine::tr("no artwork; left as it is");
    return CommandLine::tr("would remove %1 %; left as it is").arg(flag->removedPercent);
}

// What the report says of the plan; false when there is a cut to make.
bool toldWithoutCut(TrimOutcome& outcome, const TrimPlan::Plan& plan, const QString& target,
                    const TrimOptions& options)
{
    using Outcome = TrimPlan::Plan::Outcome;
    if (const auto left = overTheLimit(plan, outcome.size, options)) {
        outcome.kind = TrimOutcome::Kind::Left;
        outcome.reason = *left;
        return true;
    }
    if (plan.outcome == Outcome::NoArtwork) {
        outcome.kind = TrimOutcome::Kind::NoArtwork;
        return true;
    }
    if (options.lossless)
        outcome.lossless = plan.lossless;
    outcome.kept = plan.kept;
    if (plan.pads())
        outcome.canvas = QRect(plan.canvas.at, plan.canvas.size);
    switch (plan.outcome) {
    case Outcome::Refused:
        outcome.kind = TrimOutcome::Kind::WriteFailed;
        outcome.target = target;
        outcome.reason = plan.reason;
        return true;
    case Outcome::Whole:
        outcome.kind = TrimOutcome::Kind::Unchanged;
        return true;
    case Outcome::NoArtwork: // told above
    case Outcome::Trim:
        break;
    }
    outcome.kind = TrimOutcome::Kind::Trimmed;
    outcome.target = target;
    return options.dryRun;
}

// The cut file's bytes: the blocks cropped, the cut coded on its canvas a
// row at a time (rows), or the frames encoded.
Result<QByteArray> cutBytes(const std::shared_ptr<ImageFile::JpegCrop::Decoded>& blocks,
                            const QRect& wanted, const std::optional<QList<QImage>>& trimmed,
                            const std::optional<CropEngine::Canvas>& rows, const FileType& type,
                            const ImageFile::SourceTraits& source)
{
    if (blocks) {
        // The decoded pixels are gone by now: the crop needs only the
        // coefficients they were decoded from.
        auto cropped = ImageFile::JpegCrop::crop(*blocks, wanted);
        if (!cropped)
            return cropped.error();
        return std::move(cropped->bytes);
    }
    if (trimmed && rows) {
        const QImage& cut = trimmed->first();
        return ImageFile::encodePadded(cut, rows->size, rows->at,
                                       CropEngine::padColour(cut, rows->fill), type, source);
    }
    if (trimmed)
        return ImageFile::encodeFrames(*trimmed, type, source);
    return Failure(Failure::Kind::EncodeFailed, CommandLine::tr("couldn’t crop the image"));
}

// What the plan is asked with, of what the command line was given.
TrimPlan::Options planOptions(const TrimOptions& options)
{
    return {options.tolerance,
            options.margin.value_or(0),
            options.background.value_or(CropEngine::Background::white()),
            options.lossless,
            options.ignoreSpecks.value_or(0),
            std::nullopt,
            options.pad.value_or(TrimPlan::Pad{}),
            options.padTo};
}

OpenOptions openOptions(const TrimOptions& options)
{
    const TrimPlan::Options trim = planOptions(options);
    return {trim.background, options.lossless, TrimPlan::needsLevelMap(trim)};
}

// The share of a file's cost kept for its padded canvas. A canvas is a new
// picture beside the decoded one: twice its bytes hold a 3:2 photo made
// square with a tenth around it; the canvas made is counted as well while
// it lives (trimOne). A JPEG is padded a row at a time and needs none.
std::int64_t canvasShare(const QString& path, const TrimOptions& options)
{
    if (!options.pad && !options.padTo)
        return 0;
    return ImageFile::padsInRows(path) ? 0 : 2 * ImageFile::decodeCost(path);
}

// What trimming the file holds while it is decoded and while it is encoded.
// Ignoring specks adds the per-pixel levels to the decode, two bytes a
// pixel for each border colour, at most half the decoded pixels' four each
// (twice for auto's two colours), and needs the whole picture, so a
// lossless cut also decodes it whole; the levels are gone by the encode.
OrderedParallel::Phases trimPhases(const QString& path, const TrimOptions& options)
{
    const ImageFile::Crop crop =
        options.lossless ? ImageFile::Crop::Lossless : ImageFile::Crop::Encoded;
    const ImageFile::TrimPhases phases = ImageFile::trimPhases(path, crop);
    // A padded canvas is made before the decode's buffers are gone and
    // lives until it is encoded.
    const std::int64_t padded = canvasShare(path, options);
    if (!options.ignoreSpecks)
        return {phases.decode + padded, phases.encode + padded};
    const std::int64_t decoded = ImageFile::decodeCost(path);
    const bool automatic =
        options.background && options.background->kind() == CropEngine::Background::Kind::Auto;
    const std::int64_t levels =
        (options.lossless ? decoded : 0) + (automatic ? decoded : decoded / 2);
    return {phases.decode + padded + levels, phases.encode + padded};
}

// The bytes a file needs while it is trimmed, phase by phase, as the budget
// counts them.
std::function<OrderedParallel::Phases(const QString&)> trimCostFor(const TrimOptions& options)
{
    return [&options](const QString& path) { return trimPhases(path, options); };
}

// The bytes a file needs while it is read for its rectangle alone.
std::function<std::int64_t(const QString&)> readCostFor(const TrimOptions& options)
{
    return [&options](const QString& path) { return trimPhases(path, options).first; };
}

// The files decoded or encoded at once.
int jobsOf(const TrimOptions& options)
{
    return options.jobs.value_or(coreCount());
}

// For --same-rect, the first reading of every file: the rectangle each
// size's images share. A file that does not open adds nothing; the second
// reading reports it.
TrimPlan::SharedRects sharedRects(const QStringList& paths, const TrimOptions& options,
                                  MemoryBudget& budget)
{
    using Found = std::optional<std::pair<QSize, std::optional<QRect>>>;
    TrimPlan::SharedRects shared;
    const TrimPlan::Options trim = planOptions(options);
    OrderedParallel::map(
        paths, jobsOf(options), budget, readCostFor(options),
        [&options, &trim](const QString& path) -> Found {
            const auto opened = openImage(path, openOptions(options));
            if (!opened)
                return std::nullopt;
            TrimPlan::Subject subject;
            subject.profile = opened->profile;
            subject.levels = opened->levels;
            return std::pair(opened->size(), TrimPlan::ownKept(subject, trim));
        },
        [&shared](const Found& found) {
            if (found)
                shared.add(found->first, found->second);
        });
    return shared;
}

// How the report names the pad asked for: "10", or "5%".
QString padName(const TrimPlan::Pad& pad)
{
    return QString::number(pad.amount) + (pad.percent ? QStringLiteral("%") : QString());
}

// The bytes of the canvases a padded plan allocates, frames included.
std::int64_t canvasBytes(const TrimPlan::Plan& plan, const ProfiledFile& image)
{
    if (!plan.pads())
        return 0;
    const std::int64_t frames = std::max<std::int64_t>(1, image.frames.size());
    const std::int64_t depth = std::max(image.image.depth(), 32);
    return frames * std::int64_t(plan.canvas.size.width()) * plan.canvas.size.height() * depth / 8;
}

// Opens, plans and cuts the file at path; advance is called once the
// decode is over, before the encode.
Pending trimOne(const QString& path, const TrimOptions& options,
                const std::optional<TrimPlan::SharedRects>& shared, MemoryBudget& budget,
                const OrderedParallel::Advance& advance)
{
    Pending pending;
    TrimOutcome& outcome = pending.outcome;
    std::optional<QList<QImage>> trimmed;
    FileType type = FileType::png();
    ImageFile::SourceTraits source;
    std::shared_ptr<ImageFile::JpegCrop::Decoded> blocks;
    // The canvas the cut is coded on a row at a time, where it is.
    std::optional<CropEngine::Canvas> rows;
    QString target;
    // The padded canvases beyond their estimate, counted against the
    // decodes while they live.
    std::int64_t padBytes = 0;
    // Taken before the file is read, so a change while it is read counts.
    if (options.destination == TrimOptions::Destination::Source && !options.dryRun)
        pending.identity = FileIdentity::withDigest(path);
    // Before reading too, which may move the access time.
    if (options.preserveTimes && !options.dryRun &&
        options.destination != TrimOptions::Destination::Stream)
        pending.times = timesOf(path);
    {
        // The trimmed image is a view into the decoded one and keeps its
        // pixels until it is encoded; nothing else opened outlives this.
        TrimPlan::Options trim = planOptions(options);
        const auto opened = openImage(path, openOptions(options));
        if (!opened) {
            outcome.reason = opened.error().reason();
            return pending;
        }
        const ProfiledFile& image = *opened;
        outcome.size = image.size();
        outcome.frames = image.source.animation.frameCount;
        outcome.margin = options.margin;
        outcome.ignoreSpecks = options.ignoreSpecks;
        outcome.maxRemove = options.maxRemove;
        if (shared) {
            trim.shared = shared->rectOf(image.size());
            outcome.shared = trim.shared.value_or(QRect());
            outcome.sharedBy = shared->imagesOf(image.size());
        }
        if (options.pad)
            outcome.pad = padName(*options.pad);
        if (options.padTo)
            outcome.padTo = TrimPlan::shapeName(*options.padTo);
        if (options.background)
            outcome.background =
                backgroundName(*options.background, image.profile, options.tolerance);
        const TrimPlan::Plan plan = planOf(image, path, trim);
        target = targetPath(path, image.type, options);
        if (toldWithoutCut(outcome, plan, target, options))
            return pending;
        type = image.type;
        if (plan.lossless) {
            blocks = image.jpegBlocks;
        } else if (plan.pads() &&
                   ImageFile::encodesPaddedRows(image.image, image.type, image.source)) {
            // The cut stays a view: its rows and the fill make the canvas's.
            rows = plan.canvas;
            trimmed = CropEngine::cropFrames(image.image, image.frames, QRectF(plan.kept));
            source = image.source;
            source.cut = std::nullopt;
        } else {
            // What the canvases take beyond the share their cost counted.
            padBytes =
                std::max<std::int64_t>(0, canvasBytes(plan, image) - canvasShare(path, options));
            budget.hold(padBytes);
            trimmed = CropEngine::cropFrames(image.image, image.frames, plan.kept, plan.canvas);
            source = image.source;
            // A padded picture holds pixels the source has not: it is
            // encoded from its own.
            source.cut = plan.pads() ? std::nullopt : std::optional(plan.kept);
        }
    }
    advance();
    auto encoded = cutBytes(blocks, outcome.kept, trimmed, rows, type, source);
    trimmed.reset();
    budget.hold(-padBytes);
    if (!encoded) {
        outcome.kind = TrimOutcome::Kind::WriteFailed;
        outcome.reason = encoded.error().reason();
        return pending;
    }
    pending.encoded = std::move(*encoded);
    return pending;
}

TrimOutcome failedWrite(TrimOutcome outcome, const WriteResult& result, WriteMode mode)
{
    outcome.kind = TrimOutcome::Kind::WriteFailed;
    const Failure::Kind kind = result.error().kind();
    if (kind == Failure::Kind::ChangedOnDisk)
        outcome.reason = CommandLine::tr("changed on disk; left as it is");
    else if (kind == Failure::Kind::OriginalNotKept)
        outcome.reason = CommandLine::tr("can’t be moved to the trash: %1; left as it is")
                             .arg(result.error().reason());
    else if (kind == Failure::Kind::AlreadyExists && mode == WriteMode::CreateNew)
        outcome.reason = CommandLine::tr("already exists; use --overwrite to replace it");
    else
        outcome.reason = CommandLine::tr("couldn’t write: %1").arg(result.error().reason());
    return outcome;
}

// Writes trimmed files on threads of their own, so that one slow image does
// not hold back the files behind it once they are ready, and reports every
// image in input order once its file is written. Who gets a name is still
// decided in input order: of two paths to one file the first is written,
// and nothing is written twice to one file in a run.
class Writes
{
public:
    using Report = std::function<void(const QString& path, const TrimOutcome& outcome)>;

    Writes(const TrimOptions& options, MemoryBudget& budget, Report report)
        : m_options(options), m_mode(writeMode(options)), m_budget(budget),
          m_report(std::move(report)), m_writes(coreCount())
    {}

    // Runs before every write, on its thread; it must outlive the writes.
    void setBeforeWriting(const TrimStep& step) { m_beforeWriting = &step; }

    // The next image in input order; the budget holds its encoded bytes
    // until they are written.
    void add(const QString& path, Pending pending)
    {
        Entry entry{path, std::move(pending.outcome), std::nullopt, pending.times};
        qsizetype heldBytes = pending.encoded.size();
        if (entry.outcome.kind == TrimOutcome::Kind::Trimmed) {
            const QString identity = identityOf(entry.outcome.target, m_mode);
            // An earlier path to this file keeps it if its write succeeds:
            // wait to hear. Rare, and only this file's report waits on it.
            const auto earlier = m_lastWrite.constFind(identity);
            GroupedWrites::Write write{entry.outcome.target, std::move(pending.encoded), m_mode,
                                       pending.identity, m_options.trash};
            if (earlier != m_lastWrite.cend() && earlier->result()) {
                entry.outcome.kind = TrimOutcome::Kind::AlreadyWritten;
                entry.outcome.reason = CommandLine::tr("already written in this run");
            } else if (m_options.dryRun) {
                // What the write would find, so that the report is the
                // real run's as far as it can be known.
                entry.write = QtFuture::makeReadyFuture(GroupedWrites::check(write));
                m_lastWrite.insert(identity, *entry.write);
            } else {
                const qsizetype bytes = write.bytes.size();
                const QString target = write.path;
                const TrimStep* step = m_beforeWriting;
                entry.write = m_writes.write(
                    std::move(write),
                    [step, target] {
                        if (step && *step)
                            (*step)(target);
                    },
                    [&budget = m_budget, bytes] { budget.hold(-bytes); });
                m_lastWrite.insert(identity, *entry.write);
                heldBytes = 0; // the write gives them back
            }
        }
        m_budget.hold(-heldBytes);
        m_entries.push_back(std::move(entry));
        reportWritten(false);
    }

    // Reports the rest, each once written.
    void finish()
    {
        m_writes.drain();
        reportWritten(true);
    }

private:
    struct Entry
    {
        QString path;
        TrimOutcome outcome;
        std::optional<QFuture<WriteResult>> write;
        std::optional<std::array<timespec, 2>> times;
    };

    void reportWritten(bool waiting)
    {
        while (!m_entries.empty()) {
            Entry& entry = m_entries.front();
            if (entry.write && !waiting && !entry.write->isFinished())
                return;
            if (entry.write) {
                if (const WriteResult result = entry.write->result(); !result)
                    entry.outcome = failedWrite(std::move(entry.outcome), result, m_mode);
                else if (const auto failure = entry.times && !m_options.dryRun
                                                  ? keepTimes(entry.outcome.target, *entry.times)
                                                  : std::nullopt) {
                    entry.outcome.kind = TrimOutcome::Kind::WriteFailed;
                    entry.outcome.reason =
                        CommandLine::tr("written, but its times can’t be kept: %1").arg(*failure);
                }
            }
            m_report(entry.path, entry.outcome);
            m_entries.pop_front();
        }
    }

    const TrimOptions& m_options;
    const WriteMode m_mode;
    MemoryBudget& m_budget;
    const Report m_report;
    const TrimStep* m_beforeWriting = nullptr;
    std::deque<Entry> m_entries; // added, not yet reported
    // By file identity, the latest write to it, finished or not.
    QHash<QString, QFuture<WriteResult>> m_lastWrite;
    GroupedWrites m_writes; // last: its writes finish before the rest goes
};

// The paths given and those in the list, folders expanded as asked. A run
// that makes new names leaves out of each folder what it wrote there
// before, counted in ownOutputs; --in-place, which makes none, takes every
// file. Fails when the list cannot be read.
Result<QStringList> imagePaths(const TrimOptions& options, qsizetype& ownOutputs)
{
    QStringList given = options.paths;
    if (options.filesFrom) {
        auto listed = PathList::read(*options.filesFrom, options.nulSeparated);
        if (!listed)
            return listed.error();
        given += *listed;
    }
    const QString suffix =
        options.destination == TrimOptions::Destination::Source ? QString() : options.suffix;
    return FolderExpansion::expandingFoldersWithoutOutputs(given, options.recursive, suffix,
                                                           ownOutputs);
}

// Counts what makes the status 1: a skip, or a file not written.
void countFailure(const TrimOutcome& outcome, qsizetype& skipped, qsizetype& failed)
{
    if (outcome.kind == TrimOutcome::Kind::Skipped)
        ++skipped;
    else if (outcome.kind == TrimOutcome::Kind::WriteFailed ||
             outcome.kind == TrimOutcome::Kind::AlreadyWritten ||
             outcome.kind == TrimOutcome::Kind::Left)
        ++failed;
}

// The image's lines: why it failed on err, what became of it on report.
void tell(const QString& path, const TrimOutcome& outcome, const TrimOptions& options,
          QTextStream& report, QTextStream& err)
{
    if (const QString line = TrimReport::errorLine(path, outcome); !line.isEmpty())
        err << line << Qt::endl;
    if (options.json) {
        report << TrimReport::jsonLine(path, outcome) << Qt::endl;
    } else if (QString line = TrimReport::textLine(path, outcome); !line.isEmpty()) {
        if (options.verbose)
            line += TrimReport::targetNote(outcome, options.dryRun);
        report << line << Qt::endl;
    }
}

// "-": the one image on standard input, trimmed onto standard output in its
// own format; the report goes to err. An image with nothing to cut, or
// left by the removal limit, goes through as it came, byte for byte. Its
// bytes wait in a temporary file, since the decoders read files (a pipe
// they refuse) and --same-rect reads twice.
int trimStream(const TrimOptions& options, QTextStream& out, QTextStream& err)
{
    const QString name = QStringLiteral("-");
    const std::optional<QByteArray> input = PathList::readAll(STDIN_FILENO);
    // Any accepted name does: the content decides the type.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/trimlet-XXXXXX.png"));
    const bool saved = input && file.open() && file.write(*input) == input->size() && file.flush();
    if (!saved) {
        const QString reason = input ? file.errorString() : systemErrorText(errno);
        err << CommandLine::tr("trimlet: Standard input can’t be read: %1.").arg(reason)
            << Qt::endl;
        return 2;
    }
    file.close();
    const QString path = file.fileName();
    MemoryBudget budget(MemoryBudget::defaultCapacity());
    std::optional<TrimPlan::SharedRects> shared;
    if (options.sameRect)
        shared = sharedRects({path}, options, budget);
    Pending pending;
    {
        // One file alone: its larger phase, held throughout.
        const OrderedParallel::Phases phases = trimPhases(path, options);
        const MemoryBudget::Lease lease(budget, std::max(phases.first, phases.second));
        pending = trimOne(path, options, shared, budget, [] {});
    }
    TrimOutcome& outcome = pending.outcome;
    const QByteArray* bytes = nullptr;
    switch (outcome.kind) {
    case TrimOutcome::Kind::Trimmed:
        bytes = &pending.encoded;
        break;
    case TrimOutcome::Kind::Unchanged:
    case TrimOutcome::Kind::NoArtwork:
    case TrimOutcome::Kind::Left:
        bytes = &*input;
        break;
    case TrimOutcome::Kind::Skipped:
    case TrimOutcome::Kind::WriteFailed:
    case TrimOutcome::Kind::AlreadyWritten:
        break;
    }
    if (bytes && !options.dryRun) {
        out.flush();
        QIODevice* device = out.device();
        if (!device || device->write(*bytes) != bytes->size()) {
            if (DescriptorOutput::readerGoneFrom(device))
                return kReaderGoneStatus;
            outcome.kind = TrimOutcome::Kind::WriteFailed;
            outcome.target = name;
            outcome.reason = CommandLine::tr("couldn’t write: %1")
                                 .arg(device ? device->errorString() : QString());
        }
    }
    qsizetype skipped = 0;
    qsizetype failed = 0;
    countFailure(outcome, skipped, failed);
    tell(name, outcome, options, err, err);
    return skipped == 0 && failed == 0 ? 0 : 1;
}

} // namespace

int runTrim(const TrimOptions& options, QTextStream& out, QTextStream& err,
            const TrimStep& beforeWriting, const WorkStep& working)
{
    // No codec inside one image goes wider than the files at once may.
    ImageFile::limitCodecThreads(jobsOf(options));
    if (options.destination == TrimOptions::Destination::Stream)
        return trimStream(options, out, err);
    // By its bytes: a folder whose name is not UTF-8 is not taken for another.
    if (options.destination == TrimOptions::Destination::Folder &&
        !isFolder(options.outputFolder)) {
        err << CommandLine::tr("trimlet: The output folder “%1” does not exist or is no folder.")
                   .arg(TrimReport::escaped(options.outputFolder))
            << Qt::endl;
        return 2;
    }

    qsizetype ownOutputs = 0;
    const auto found = imagePaths(options, ownOutputs);
    if (!found) {
        err << CommandLine::tr("trimlet: The list of paths “%1” can’t be read: %2.")
                   .arg(TrimReport::escaped(*options.filesFrom), found.error().reason())
            << Qt::endl;
        return 2;
    }
    const QStringList& paths = *found;
    if (paths.isEmpty()) {
        // Only folders without a single image name get here; a script
        // should hear that nothing was trimmed.
        err << TrimReport::fromProgram(Sentences::noImages()) << Qt::endl;
        return 1;
    }
    // The files trimmed at once share the CPUs: an encoder with threads of
    // its own takes its share and no more.
    ImageFile::setFilesAtOnce(int(std::min<qsizetype>(paths.size(), jobsOf(options))));
    qsizetype skipped = 0;
    qsizetype failed = 0;
    bool unheard = false;
    MemoryBudget budget(MemoryBudget::commandLineCapacity());
    // Read once to find what each size's images share, then again to cut.
    std::optional<TrimPlan::SharedRects> shared;
    if (options.sameRect)
        shared = sharedRects(paths, options, budget);
    Progress progress(err, paths.size(), options.terminal && !options.quiet);
    // The progress line makes way for each line that would land on it.
    const bool linesOnTerminal = options.terminal && DescriptorOutput::isTerminal(out.device());
    Writes writes(options, budget, [&](const QString& path, const TrimOutcome& outcome) {
        if (unheard)
            return;
        if (linesOnTerminal || !TrimReport::errorLine(path, outcome).isEmpty())
            progress.clear();
        countFailure(outcome, skipped, failed);
        tell(path, outcome, options, out, err);
        unheard = DescriptorOutput::readerGoneFrom(out.device());
        if (!unheard)
            progress.count(outcome);
    });
    writes.setBeforeWriting(beforeWriting);
    OrderedParallel::map(
        paths, jobsOf(options), budget, trimCostFor(options),
        [&options, &budget, &shared, &working](const QString& path,
                                               const OrderedParallel::Advance& advance) {
            if (working)
                working(path, true);
            Pending pending = trimOne(path, options, shared, budget, advance);
            if (working)
                working(path, false);
            // The bytes wait for their turn to be written: they count against
            // the decodes until then.
            budget.hold(pending.encoded.size());
            return std::make_pair(path, std::move(pending));
        },
        [&writes, &unheard](std::pair<QString, Pending> result) {
            writes.add(result.first, std::move(result.second));
            return !unheard;
        });
    // The writes under way finish even when nobody hears of them.
    writes.finish();
    progress.clear();
    if (unheard)
        return kReaderGoneStatus;

    if (ownOutputs > 0)
        err << TrimReport::fromProgram(
                   CommandLine::tr("Skipped %n files that are this command’s own outputs (NAME%1 "
                                   "beside NAME).",
                                   nullptr, int(ownOutputs))
                       .arg(options.suffix))
            << Qt::endl;
    if (skipped > 0)
        err << TrimReport::fromProgram(Sentences::skipped(skipped)) << Qt::endl;
    progress.finish();
    return skipped == 0 && failed == 0 ? 0 : 1;
}
