// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CropModel.h"

#include "filesystem/NativePath.h"
#include "imagefile/ImageFile.h"
#include "ImageLoader.h"
#include "model/CoreCount.h"
#include "model/FileDialogs.h"
#include "model/ImageOpening.h"
#include "model/ItemReading.h"
#include "model/SaveNaming.h"
#include "model/Sentences.h"
#include "OpenJob.h"

#include <utility>

namespace {

// A file found changed before a save is read again on the main thread; the
// window waits for it.
constexpr auto kUserWaits = MemoryBudget::Priority::Foreground;

} // namespace

CropModel::CropModel(FileDialogs* dialogs, QObject* parent)
    : CropModel(dialogs, MemoryBudget::defaultCapacity(), parent)
{}

CropModel::CropModel(FileDialogs* dialogs, std::int64_t memoryBudget, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_loader(new ImageLoader(memoryBudget, this))
{
    m_savePool.setMaxThreadCount(1);
    m_profilePool.setMaxThreadCount(1);
    // An undo waits for no save: it is offered only when none runs.
    connect(this, &CropModel::savingChanged, this, &CropModel::undoChanged);
    connect(m_loader, &ImageLoader::openProgressChanged, this, &CropModel::openProgressChanged);
    connect(m_loader, &ImageLoader::openRead, this, &CropModel::publishOpen);
    connect(m_loader, &ImageLoader::openFinished, this, &CropModel::openFinished);
    connect(m_loader, &ImageLoader::imageDecoded, this, &CropModel::imageDecoded);
}

CropModel::~CropModel()
{
    // A save under way is let finish, with the budget still open, so that
    // quitting never leaves its file half done; saves still queued never
    // start. Reading stops first, so that nothing new starts meanwhile.
    m_loader->stop();
    m_savePool.waitForDone();
    m_profilePool.waitForDone();
    delete m_loader;
}

std::optional<CropModel::OpenProgress> CropModel::openProgress() const
{
    return m_loader->openProgress();
}

bool CropModel::hasFullImage(const QUuid& id) const
{
    return m_loader->cache().contains(id);
}

bool CropModel::isDecodingAhead() const
{
    return m_loader->isDecodingAhead();
}

void CropModel::setMaxParallelDecodes(int count)
{
    m_loader->setMaxParallelDecodes(count);
}

void CropModel::setBeforeReading(std::function<void(const QString& path)> step)
{
    m_loader->setBeforeReading(std::move(step));
}

// --- Published state -------------------------------------------------------

void CropModel::setThreshold(double threshold)
{
    m_threshold = threshold;
    Q_EMIT thresholdChanged();
    recomputeActive();
}

void CropModel::setMargin(int margin)
{
    m_margin = std::max(margin, 0);
    Q_EMIT marginChanged();
    recomputeActive();
}

void CropModel::setBackground(CropEngine::Background background)
{
    m_background = background;
    Q_EMIT backgroundChanged();
    refreshProfile();
}

void CropModel::setKeepJpegQuality(bool keep)
{
    m_keepJpegQuality = keep;
    Q_EMIT keepJpegQualityChanged();
    recomputeActive();
}

void CropModel::setItems(QList<Item> items)
{
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void CropModel::setActiveID(std::optional<QUuid> id)
{
    m_activeID = id;
    Q_EMIT activeIDChanged();
}

void CropModel::setActivePlan(std::optional<TrimPlan::Plan> plan)
{
    m_activePlan = std::move(plan);
    m_activeContentRect = m_activePlan && m_activePlan->keeps()
                              ? std::optional(QRectF(m_activePlan->kept))
                              : std::nullopt;
    Q_EMIT activeContentRectChanged();
}

void CropModel::setErrorMessage(std::optional<QString> message, QList<SkippedFile> skippedFiles)
{
    // The files belong to the message: a view that reads them when the
    // message changes finds those of the new one.
    m_skippedFiles = std::move(skippedFiles);
    Q_EMIT skippedFilesChanged();
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void CropModel::setSaveConfirmation(std::optional<QString> confirmation)
{
    m_saveConfirmation = std::move(confirmation);
    Q_EMIT saveConfirmationChanged();
    // Both say what was done last; whatever replaces one replaces the other.
    if (m_notice) {
        m_notice.reset();
        Q_EMIT noticeChanged();
    }
}

void CropModel::setNotice(std::optional<QString> notice)
{
    if (notice && m_saveConfirmation) {
        m_saveConfirmation.reset();
        Q_EMIT saveConfirmationChanged();
    }
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

// --- Derived values --------------------------------------------------------

qsizetype CropModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

std::optional<qsizetype> CropModel::activePosition() const
{
    if (!m_activeID)
        return std::nullopt;
    const qsizetype index = indexOf(*m_activeID);
    if (index < 0)
        return std::nullopt;
    return index + 1;
}

std::optional<CropModel::Item> CropModel::active() const
{
    const auto position = activePosition();
    if (!position)
        return std::nullopt;
    return m_items[*position - 1];
}

bool CropModel::willTrim() const
{
    return m_activePlan && m_activePlan->trims();
}

bool CropModel::allSaved() const
{
    return !m_items.isEmpty() &&
           std::all_of(m_items.begin(), m_items.end(), [](const Item& i) { return i.saved; });
}

QString CropModel::revealKey() const
{
    const auto item = active();
    const QString id =
        m_activeID ? m_activeID->toString(QUuid::WithoutBraces).toUpper() : QString();
    return id + QStringLiteral("#") + QString::number(item ? item->width() : 0) +
           QStringLiteral("x") + QString::number(item ? item->height() : 0);
}

std::optional<QRgb> CropModel::activeBorderColour() const
{
    const auto item = active();
    if (!item || item->profileFor != m_background)
        return std::nullopt;
    return item->profile.borderColour(m_threshold);
}

QImage CropModel::activeImage() const
{
    const auto item = active();
    if (!item)
        return {};
    const QImage full = m_loader->cache().peek(item->id);
    return full.isNull() ? item->thumbnail : full;
}

bool CropModel::activeImageIsFull() const
{
    // The cache holds images of queued items only.
    return m_activeID && m_loader->cache().contains(*m_activeID);
}

// --- Active item -----------------------------------------------------------

TrimPlan::Options CropModel::currentTrim() const
{
    return {m_threshold, m_margin, m_background, m_keepJpegQuality};
}

TrimPlan::Plan CropModel::planOf(const Item& item, const TrimPlan::Options& trim)
{
    return TrimPlan::plan(
        {item.profile, item.type, item.source.animation.frameCount, jpegHeaderFor(item, trim)},
        trim);
}

std::optional<Result<ImageFile::JpegCrop::Header>>
CropModel::jpegHeaderFor(const Item& item, const TrimPlan::Options& trim)
{
    if (!TrimPlan::needsJpegHeader(item.type, trim))
        return std::nullopt;
    return jpegHeaderOf(item);
}

Result<ImageFile::JpegCrop::Header> CropModel::jpegHeaderOf(const Item& item)
{
    // A few kilobytes, read once for each version of the file: a slider
    // step is a lookup.
    auto found = m_jpegHeaders.find(item.id);
    if (found == m_jpegHeaders.end() || found->identity != item.identity)
        found = m_jpegHeaders.insert(item.id,
                                     {item.identity, ImageFile::JpegCrop::readHeader(item.path)});
    return found->header;
}

void CropModel::refreshProfile()
{
    const auto item = active();
    if (!item || item->profileFor == m_background)
        return;
    const QImage full = m_loader->cache().peek(item->id);
    if (full.isNull())
        return; // made once the image is decoded
    if (const auto running = m_profiling.constFind(item->id);
        running != m_profiling.cend() && *running == m_background)
        return;
    m_profiling.insert(item->id, m_background);
    // Ten to twenty milliseconds for 24 megapixels: not on the main thread.
    m_profilePool.start([this, id = item->id, identity = item->identity, background = m_background,
                         full, frames = m_loader->cache().frames(item->id)] {
        auto profile = profileOf(full, frames, background);
        QMetaObject::invokeMethod(
            this,
            [this, id, identity, background, profile = std::move(profile)] {
                publishProfile(id, identity, background, profile);
            },
            Qt::QueuedConnection);
    });
}

void CropModel::publishProfile(const QUuid& id, const std::optional<FileIdentity>& identity,
                               CropEngine::Background background,
                               std::optional<CropEngine::Profile> profile)
{
    if (const auto running = m_profiling.constFind(id);
        running != m_profiling.cend() && *running == background)
        m_profiling.remove(id);
    const qsizetype index = indexOf(id);
    // Made for pixels or a background the item has left behind meanwhile.
    if (!profile || index < 0 || m_items[index].identity != identity || background != m_background)
        return;
    QList<Item> items = m_items;
    items[index].profile = std::move(*profile);
    items[index].profileFor = background;
    setItems(std::move(items));
    if (m_activeID == id)
        recomputeActive();
}

void CropModel::recomputeActive()
{
    const auto item = active();
    setActivePlan(item ? std::optional(planOf(*item, currentTrim())) : std::nullopt);
}

void CropModel::recomputeNewActive()
{
    recomputeActive();
    prefetch();
    refreshProfile();
    Q_EMIT activeImageChanged();
}

// --- Full images -----------------------------------------------------------

std::optional<QUuid> CropModel::nextUnsavedAfter(const QUuid& after) const
{
    const qsizetype position = indexOf(after);
    if (position < 0)
        return std::nullopt;
    const qsizetype n = m_items.size();
    for (qsizetype k = 1; k <= n; ++k) {
        const Item& candidate = m_items[(position + k) % n];
        if (!candidate.saved)
            return candidate.id;
    }
    return std::nullopt;
}

void CropModel::prefetch()
{
    QList<ImageLoader::Wanted> wanted;
    const auto want = [&](const Item& item) { wanted.append({item.id, item.path, item.identity}); };
    if (const auto item = active()) {
        want(*item);
        if (const auto next = nextUnsavedAfter(item->id); next && *next != item->id)
            want(m_items[indexOf(*next)]);
    }
    m_loader->decodeAhead(wanted);
}

void CropModel::imageDecoded(const QUuid& id, const std::optional<FileIdentity>& asked,
                             const ItemReading::FullImage& decoded)
{
    const qsizetype index = indexOf(id);
    if (decoded.image.isNull() || index < 0)
        return;
    const Item& item = m_items[index];
    ImageCache& cache = m_loader->cache();
    if (!decoded.identity || decoded.identity != item.identity) {
        // Not the pixels of the file the item now stands for. If a save or a
        // reload of ours moved the item on meanwhile, the image it needs is
        // asked for again; a file another program changed is left to the
        // next save, which notices and reads it again.
        if (asked != item.identity && cache.kept().contains(id))
            m_loader->decode({item.id, item.path, item.identity});
        return;
    }
    cache.insert(id, decoded.image, decoded.frames);
    if (m_activeID == id) {
        refreshProfile();
        Q_EMIT activeImageChanged();
    }
}

// --- Opening ---------------------------------------------------------------

void CropModel::open(const QStringList& paths)
{
    m_loader->open(paths);
}

// An open's items are published as they are read, each after all before
// it, so the queue's order never changes once an item is in it. The first
// of them is merged by the rules of the whole call; the others follow it.
// The messages are decided at the end of the call.
void CropModel::publishOpen(const OpenBatch& batch)
{
    QList<Item> newItems;
    QList<ImageLoader::Adopted> images;
    for (const ItemReading::ItemFile& file : batch.files) {
        const QUuid id = QUuid::createUuid();
        if (!file.image.isNull())
            images.append({id, {file.image, file.frames, file.identity}});
        newItems.append(Item{id, file.path, file.type, file.profile, file.thumbnail, file.identity,
                             false, file.source, CropEngine::Background::white()});
    }
    const bool firstItems = !newItems.isEmpty() && !m_openShowsItems;
    bool newActive = firstItems;
    if (!newItems.isEmpty()) {
        m_loader->adopt(images);
        const QUuid first = newItems.first().id;
        if (firstItems && (m_items.isEmpty() || (m_items.size() == 1 && m_items.first().saved))) {
            if (!m_items.isEmpty())
                m_loader->cache().remove(m_items.first().id);
            setItems(std::move(newItems));
            setActiveID(first);
        } else {
            const qsizetype activeIndex = m_activeID ? indexOf(*m_activeID) : -1;
            const bool activeWasLastAndSaved =
                activeIndex >= 0 && activeIndex == m_items.size() - 1 && m_items[activeIndex].saved;
            setItems(m_items + newItems);
            if (!m_activeID || activeWasLastAndSaved) {
                setActiveID(first);
                newActive = true;
            }
        }
        if (firstItems)
            setSaveConfirmation(std::nullopt);
        m_openShowsItems = true;
    }

    if (batch.finished) {
        const bool madeItems = std::exchange(m_openShowsItems, false);
        const QList<SkippedFile>& skipped = batch.skipped;
        if (!madeItems) {
            if (!skipped.isEmpty())
                setErrorMessage(Sentences::skipped(skipped.size()), skipped);
            else if (!batch.inputWasEmpty)
                setErrorMessage(Sentences::noImages());
            return;
        }
        if (skipped.isEmpty())
            setErrorMessage(std::nullopt);
        else
            setErrorMessage(Sentences::skipped(skipped.size()), skipped);
    }
    if (newActive)
        recomputeNewActive();
    else if (!newItems.isEmpty())
        prefetch(); // the next image to save may be a new one
}

void CropModel::openPanel()
{
    const auto chosen = m_dialogs->chooseFilesToOpen(ImageFile::acceptedTypes());
    if (chosen)
        open(*chosen);
}

void CropModel::openFolderPanel()
{
    const auto chosen = m_dialogs->chooseFolderToOpen();
    if (chosen)
        open({*chosen});
}

// --- Selection and removal -------------------------------------------------

void CropModel::select(const QUuid& id)
{
    if (m_activeID == id)
        return;
    setActiveID(id);
    setSaveConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    recomputeNewActive();
}

void CropModel::remove(const QUuid& id)
{
    const qsizetype position = indexOf(id);
    if (position < 0)
        return;
    const bool wasActive = m_activeID == id;
    QList<Item> items = m_items;
    items.removeAt(position);
    m_loader->cache().remove(id);
    m_jpegHeaders.remove(id);
    forgetUndoOf(id);
    setItems(std::move(items));
    setSaveConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    if (m_items.isEmpty()) {
        setActiveID(std::nullopt);
        setActivePlan(std::nullopt);
        return;
    }
    if (!wasActive) {
        prefetch();
        return;
    }
    setActiveID(m_items[std::min(position, m_items.size() - 1)].id);
    recomputeNewActive();
}

void CropModel::reportError(const QString& sentence)
{
    setErrorMessage(sentence);
}

// --- Saving ----------------------------------------------------------------

bool CropModel::activeSaveRefused(const QString& path)
{
    if (!m_activePlan || m_activePlan->keeps())
        return false;
    if (m_activePlan->outcome == TrimPlan::Plan::Outcome::Refused)
        setErrorMessage(Sentences::writeFailure(path, m_activePlan->reason));
    else
        setErrorMessage(Sentences::nothingToSave());
    return true;
}

void CropModel::saveOverOriginal()
{
    const auto item = active();
    if (!item) {
        setErrorMessage(Sentences::nothingToSave());
        return;
    }
    if (activeSaveRefused(item->path))
        return;
    queueSave({item->id, currentTrim(), std::nullopt, true, std::nullopt});
}

void CropModel::saveAsNewFile()
{
    auto item = active();
    if (!item) {
        setErrorMessage(Sentences::nothingToSave());
        return;
    }
    if (activeSaveRefused(item->path))
        return;
    // With no save under way the source is checked before the dialog asks
    // for a name; behind another save, when this one starts.
    if (m_saves.empty() && reloadIfChanged(*item))
        return;
    const auto chosen =
        m_dialogs->chooseSaveLocation(suggestedSavePath(item->path, item->type), item->type);
    // The dialog asked before replacing the name, so whatever stands there is
    // replaced, a link itself rather than the file it names.
    if (!chosen || chosen->isEmpty())
        return;
    queueSave({item->id, currentTrim(), *chosen, true, std::nullopt});
}

void CropModel::queueSave(SaveRequest request)
{
    m_saves.push_back(std::move(request));
    if (m_saves.size() == 1) {
        Q_EMIT savingChanged();
        startNextSave();
    }
}

void CropModel::startNextSave()
{
    while (!m_saves.empty()) {
        if (startSave(m_saves.front()))
            return;
        m_saves.pop_front();
    }
    Q_EMIT savingChanged();
}

// The item is taken as it is when its save starts: a save before it may
// have written it, and this one then expects that file and trims what it
// now shows. The tolerance is the one of the moment it was pressed.
bool CropModel::startSave(const SaveRequest& request)
{
    if (request.undo) {
        startRestore(*request.undo);
        return true;
    }
    const qsizetype index = indexOf(request.id);
    if (index < 0) {
        setErrorMessage(Sentences::nothingToSave());
        return false;
    }
    Item item = m_items[index];
    if (reloadIfChanged(item))
        return false;
    ImageCache& cache = m_loader->cache();
    const QImage full = cache.find(item.id);
    QString path = item.path;
    // Through a link the user opened, to the file it names; the file keeps
    // its mode, owner and group, or is not replaced.
    WriteMode mode = WriteMode::OverExisting;
    bool reread = true;
    if (request.newPath) {
        // The source's own name chosen in the dialog is a save over it: the
        // item must then show, and expect, the file as written.
        const QString source = NativePath::canonical(item.path);
        reread = !source.isEmpty() && NativePath::canonical(*request.newPath) == source;
        path = *request.newPath;
        mode = reread ? WriteMode::OverExisting : WriteMode::CreateOrReplaceEntry;
    }
    // A profile made for another background is made again on the worker,
    // from the pixels, and gives the plan there.
    const TrimPlan::Options& trim = request.trim;
    std::optional<TrimPlan::Plan> plan;
    if (item.profileFor == trim.background) {
        plan = planOf(item, trim);
        if (plan->outcome == TrimPlan::Plan::Outcome::Refused) {
            setErrorMessage(Sentences::writeFailure(path, plan->reason));
            return false;
        }
        if (!plan->keeps()) {
            setErrorMessage(Sentences::nothingToSave());
            return false;
        }
    }
    SaveJob::Input input{.sourcePath = item.path,
                         .type = item.type,
                         .source = item.source,
                         .identity = item.identity,
                         .trim = trim,
                         .plan = plan,
                         .jpegHeader = plan ? std::nullopt : jpegHeaderFor(item, trim),
                         .full = full,
                         .frames = full.isNull() ? QList<QImage>() : cache.frames(item.id),
                         .path = path,
                         .mode = mode,
                         .reread = reread,
                         .keepOriginal = request.keepOriginal && mode == WriteMode::OverExisting,
                         .beforeWriting = m_beforeWriting};
    m_running = RunningSave{std::move(item), input.path, input.reread};
    m_savePool.start([this, input = std::move(input), budget = m_loader->budget()] {
        SaveJob::Outcome outcome = SaveJob::run(input, *budget);
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { publishSave(outcome); },
            Qt::QueuedConnection);
    });
    return true;
}

void CropModel::publishSave(SaveJob::Outcome outcome)
{
    const RunningSave running = std::move(*m_running);
    m_running.reset();
    const Item& item = running.item;
    using Kind = SaveJob::Outcome::Kind;
    if (!outcome.decoded.isNull()) {
        const qsizetype index = indexOf(item.id);
        if (index >= 0 && m_items[index].identity == item.identity)
            m_loader->cache().insert(item.id, outcome.decoded, outcome.decodedFrames);
    }
    switch (outcome.kind) {
    case Kind::Failed:
        setErrorMessage(Sentences::writeFailure(running.path, outcome.reason));
        break;
    case Kind::NothingToSave:
        setErrorMessage(Sentences::nothingToSave());
        break;
    case Kind::FramesLost:
        setErrorMessage(Sentences::framesLost(item.path, item.source.animation.frameCount));
        break;
    case Kind::ChangedOnDisk:
        publishReload(item, std::move(outcome.read));
        break;
    case Kind::WriteFailed:
        setErrorMessage(Sentences::writeFailure(running.path, outcome.reason));
        break;
    case Kind::OriginalNotKept:
        // Asked on the main thread, then the same save once more, at once.
        if (m_dialogs->confirmReplaceWithoutTrash(running.path, outcome.reason)) {
            SaveRequest again = m_saves.front();
            again.keepOriginal = false;
            m_saves.insert(m_saves.begin() + 1, std::move(again));
        }
        break;
    case Kind::Written:
        if (outcome.trashed && outcome.written) {
            m_undo.push_front({item, running.path, *outcome.written, *outcome.trashed});
            Q_EMIT undoChanged();
        }
        finishSave(item.id, running.path, outcome, running.reread);
        break;
    case Kind::Kept:
        // The file is the one the item shows: nothing to read back.
        finishSave(item.id, running.path, outcome, false);
        break;
    }
    m_saves.pop_front();
    startNextSave();
}

void CropModel::forgetUndoOf(const QUuid& id)
{
    const auto before = m_undo.size();
    std::erase_if(m_undo, [&](const SavedOriginal& saved) { return saved.before.id == id; });
    if (m_undo.size() != before)
        Q_EMIT undoChanged();
}

void CropModel::undoSave()
{
    if (!canUndoSave())
        return;
    SavedOriginal saved = std::move(m_undo.front());
    m_undo.pop_front();
    const QUuid id = saved.before.id;
    queueSave({id, currentTrim(), std::nullopt, true, std::move(saved)});
}

void CropModel::startRestore(const SavedOriginal& saved)
{
    m_savePool.start([this, saved, budget = m_loader->budget()] {
        SaveJob::Restore restore =
            SaveJob::restore(saved.entry, saved.written, saved.path, *budget);
        QMetaObject::invokeMethod(
            this, [this, saved, restore = std::move(restore)] { publishRestore(saved, restore); },
            Qt::QueuedConnection);
    });
}

void CropModel::publishRestore(const SavedOriginal& saved, SaveJob::Restore restore)
{
    using Kind = Trash::Restored::Kind;
    switch (restore.restored.kind) {
    case Kind::Done:
        if (const qsizetype index = indexOf(saved.before.id); index >= 0) {
            QList<Item> items = m_items;
            Item& item = items[index];
            item = saved.before;
            item.saved = false;
            if (restore.read) {
                item.type = restore.read->type;
                item.source = restore.read->source;
                item.profile = std::move(restore.read->profile);
                item.profileFor = {};
                item.thumbnail = std::move(restore.read->thumbnail);
                item.identity = restore.read->identity;
            }
            // The trimmed image held is not the file's any more.
            m_loader->cache().remove(item.id);
            setItems(std::move(items));
            setActiveID(saved.before.id);
        }
        setErrorMessage(std::nullopt);
        setNotice(Sentences::restored(saved.path));
        recomputeNewActive();
        break;
    case Kind::Gone:
        setErrorMessage(Sentences::originalGoneFromTrash(saved.path));
        break;
    case Kind::Changed:
        setErrorMessage(Sentences::changedSinceSaved(saved.path));
        break;
    case Kind::Failed:
        // Perhaps for a moment only (a full disk): it may be tried again.
        m_undo.push_front(saved);
        setErrorMessage(Sentences::restoreFailure(saved.path, restore.restored.reason));
        break;
    }
    m_saves.pop_front();
    startNextSave();
}

// The rectangle and the pixels a save would write come from the file as it
// was read. If another program has changed or replaced it since, writing
// them would undo its work: the item is read again instead, nothing is
// written, and this says true.
bool CropModel::reloadIfChanged(Item& item)
{
    // A file that is gone holds nothing to lose: writing it again is what
    // the user asked for. One without an identity is taken as changed.
    const auto check = item.identity
                           ? item.identity->check(item.path)
                           : FileCheck{FileIdentity::of(item.path) ? FileCheck::State::Changed
                                                                   : FileCheck::State::Gone,
                                       std::nullopt, 0};
    switch (check.state) {
    case FileCheck::State::Gone:
        return false;
    case FileCheck::State::Same:
        // A change of mode, owner or links moves only the status change
        // time; the bytes told it from an edit whose time was set back.
        // The item expects the file as it now is from here on.
        if (!(*check.now == *item.identity)) {
            item.identity = check.now;
            if (const qsizetype index = indexOf(item.id); index >= 0) {
                QList<Item> items = m_items;
                items[index].identity = item.identity;
                setItems(std::move(items));
            }
        }
        return false;
    case FileCheck::State::Changed:
        break;
    }
    reload(item);
    return true;
}

void CropModel::reload(const Item& item)
{
    auto read = ItemReading::read(item.path, *m_loader->budget(), true, kUserWaits);
    publishReload(item, read ? std::optional(std::move(*read)) : std::nullopt);
}

void CropModel::publishReload(const Item& item, std::optional<ItemReading::ItemFile> file)
{
    const qsizetype index = indexOf(item.id);
    if (!file || index < 0) {
        setErrorMessage(Sentences::changedAndUnreadable(item.path));
        return;
    }
    QList<Item> items = m_items;
    Item& changed = items[index];
    changed.type = file->type;
    changed.source = file->source;
    changed.saved = false;
    takePixels(changed, std::move(*file));
    setItems(std::move(items));
    recomputeNewActive();
    setErrorMessage(Sentences::changedOnDisk(item.path));
}

void CropModel::takePixels(Item& item, ItemReading::ItemFile file)
{
    item.profile = std::move(file.profile);
    item.profileFor = {};
    item.thumbnail = std::move(file.thumbnail);
    item.identity = file.identity;
    m_loader->cache().insert(item.id, file.image, file.frames);
}

void CropModel::finishSave(const QUuid& id, const QString& writtenPath, SaveJob::Outcome& outcome,
                           bool reread)
{
    const qsizetype index = indexOf(id);
    if (index >= 0) {
        QList<Item> items = m_items;
        Item& item = items[index];
        if (reread) {
            // The item shows the file as it now is; if it cannot be read
            // back, the old profile stays and the save still counts. Either
            // way the file we wrote is the one the next save expects.
            if (outcome.read) {
                takePixels(item, std::move(*outcome.read));
            } else {
                m_loader->cache().remove(id);
                item.identity = outcome.writtenIdentity;
            }
        }
        item.saved = true;
        setItems(std::move(items));
    }
    setSaveConfirmation(Sentences::fileName(writtenPath));
    setErrorMessage(std::nullopt);
    advanceToNextUnsaved(id);
}

void CropModel::advanceToNextUnsaved(const QUuid& after)
{
    const auto next = nextUnsavedAfter(after);
    if (next)
        setActiveID(*next);
    recomputeNewActive();
}
