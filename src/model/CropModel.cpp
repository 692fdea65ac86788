// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CropModel.h"

#include "DustPlanner.h"
#include "filesystem/NativePath.h"
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "ImageLoader.h"
#include "ItemReading.h"
#include "model/FileDialogs.h"
#include "model/MemoryBudget.h"
#include "model/SaveNaming.h"
#include "model/Sentences.h"
#include "ProfileRemaker.h"
#include "SaveJob.h"
#include "SaveQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <utility>

namespace {

// A file found changed before a save is read again on the main thread; the
// window waits for it.
constexpr auto kUserWaits = MemoryBudget::Priority::Foreground;

} // namespace

// The queue and its selection; the loader reads what it shows, the save
// queue writes it, and the profile remaker makes its profiles again for a
// new background.
struct CropModel::Private final : SaveQueue::Client
{
    Private(CropModel& model, FileDialogs* dialogs, std::int64_t memoryBudget);

    // --- Published state
    void setTolerance(double tolerance);
    void setMargin(int margin);
    void setBackground(CropEngine::Background background);
    void setKeepJpegQuality(bool keep);
    void setIgnoreSpecks(int size);
    void setSameCrop(bool same);
    void setPad(TrimPlan::Pad pad);
    void setShape(std::optional<QSize> shape);
    void setItems(QList<Item> items);
    void setActiveID(std::optional<QUuid> id);
    void setActivePlan(std::optional<TrimPlan::Plan> plan);
    void setErrorMessage(std::optional<QString> message, QList<SkippedFile> skippedFiles = {});
    void setSaveConfirmation(std::optional<QString> confirmation);
    void setNotice(std::optional<QString> notice);

    // --- Derived values
    qsizetype indexOf(const QUuid& id) const;
    std::optional<qsizetype> activePosition() const;
    std::optional<Item> active() const;
    bool willTrim() const;
    bool allSaved() const;
    std::optional<QRgb> activeBorderColour() const;
    QImage activeImage() const;
    bool activeImageIsFull() const;

    // --- Active item
    TrimPlan::Options currentTrim() const;
    // The options in effect for the item: with Same Crop for All, the
    // rectangle its size's items share.
    TrimPlan::Options trimFor(const Item& item) const;
    // Whether the item takes part in the rectangles shared: what is known
    // of its plan without reading.
    bool sharesRect(const Item& item) const;
    // The rectangles the items share by size, made once after each change
    // of the items or the options: a grid of a long queue asks for each.
    const TrimPlan::SharedRects& sharedRects() const;
    // What a save of the item does under trim, by its profile, written as
    // output (none: as its own type).
    TrimPlan::Plan planOf(const Item& item, const TrimPlan::Options& trim,
                          const std::optional<FileType>& output = std::nullopt);
    // The same under the options in effect, from what is held: none where
    // the profile is for another background or a JPEG header is not read.
    std::optional<TrimPlan::Plan> knownPlanOf(const Item& item) const;
    // What the plan of the item needs besides its profile: the JPEG header
    // when the cut is in coded blocks.
    std::optional<Result<ImageFile::JpegCrop::Header>>
    jpegHeaderFor(const Item& item, const TrimPlan::Options& trim,
                  const std::optional<FileType>& output = std::nullopt);
    // The item's JPEG header, read once for each version of its file.
    Result<ImageFile::JpegCrop::Header> jpegHeaderOf(const Item& item);
    // Makes the active item's profile for the background on a worker, when
    // it is another's and the full image is held.
    void refreshProfile();
    void publishProfile(const QUuid& id, const std::optional<FileIdentity>& identity,
                        CropEngine::Background background,
                        const std::optional<CropEngine::Profile>& profile);
    void recomputeActive();
    // Asks the speck planner for the active item's plan under the options in
    // effect, from its full image when held.
    void planSpecks(const Item& item);
    void publishSpeckPlan(const QUuid& id, const std::optional<FileIdentity>& identity,
                          const TrimPlan::Options& trim, const TrimPlan::Plan& plan);
    // For a new active item (or new pixels of it): its rectangle, the images
    // to decode ahead, and the news that the active image changed.
    void recomputeNewActive();
    void advanceToNextUnsaved(const QUuid& after);

    // --- Full images
    std::optional<QUuid> nextUnsavedAfter(const QUuid& after) const;
    // Decodes ahead what will be shown: the active image and the next unsaved.
    void prefetch();
    void imageDecoded(const QUuid& id, const std::optional<FileIdentity>& asked,
                      const ItemReading::FullImage& decoded);

    // --- Opening
    void open(const QStringList& paths, bool showFirst = false);
    void publishOpen(const OpenBatch& batch);
    QSet<FileKey> queuedFiles() const;
    // Of the files an open found queued: how many still are, and the first
    // of them. Those removed since are opened again.
    std::pair<qsizetype, std::optional<QUuid>> stillQueued(const QList<KnownFile>& known);
    void openPanel();
    void openFolderPanel();

    // --- Selection and removal
    void select(const QUuid& id);
    void remove(const QUuid& id);
    void reportError(const QString& sentence);

    // --- Saving
    // Says why, when the active item's plan keeps nothing a save could
    // write (path names the file in the sentence).
    bool activeSaveRefused(const QString& path);
    void saveOverOriginal();
    void saveAsNewFile();
    void saveAllOverOriginals();
    void saveAllAsNew();
    // Queues a save of every unsaved item with the options in effect: over
    // its file, or as a new file where place says.
    void saveAll(const std::optional<NewFilesPlace>& place);
    void cancelSaveAll();
    std::optional<SaveQueue::Job> prepare(const SaveQueue::Request& request) override;
    std::optional<SaveQueue::Job> prepareJob(const SaveQueue::Request& request);
    void saved(const SaveQueue::Running& running, SaveJob::Outcome& outcome) override;
    void publishSaved(const SaveQueue::Running& running, SaveJob::Outcome& outcome);
    // A save that wrote nothing: the error message says so, or, in a Save
    // All, the file joins those it names at the end.
    void saveFailed(const QUuid& id, bool batch, const QString& path, const QString& sentence,
                    const QString& reason);
    // One item of the Save All is done; the last one says what it did.
    QList<SkippedFile> inQueueOrder(QList<std::pair<QUuid, SkippedFile>> files) const;
    void saveAllStep();
    void finishSaveAll();
    // The one sentence at the end of a Save All or of its undo: a notice,
    // or an error message naming the files that failed, with why.
    void sayWhatABatchDid(const QString& sentence, QList<SkippedFile> failed);
    void restored(const SaveQueue::UndoStep& step, QList<SaveJob::Restore>& restores) override;
    void restoredOne(const SaveQueue::SavedOriginal& saved, SaveJob::Restore& restore);
    // An undo of a Save All: one sentence, with the files not put back
    // named, as a Save All names those it could not save.
    void restoredAll(const QList<SaveQueue::SavedOriginal>& saves,
                     QList<SaveJob::Restore>& restores);
    // The item as it was before the save, unsaved, showing its original.
    void putBack(Item& item, const SaveQueue::SavedOriginal& saved, SaveJob::Restore& restore);
    // Whether the item's file was found changed by another program, and so
    // read again (and said so); a file that is gone or unchanged is not.
    // In a Save All it is counted rather than said.
    bool reloadIfChanged(Item& item);
    bool changedOnDisk(Item& item);
    // Reads the item's file again, changed by another program, and says so.
    void reload(const Item& item);
    void publishReload(const Item& item, std::optional<ItemReading::ItemFile> file, bool batch);
    // What a file read again gives the item: its profile, thumbnail and
    // identity, and its full image to the cache.
    void takePixels(Item& item, ItemReading::ItemFile file);
    void finishSave(const QUuid& id, const QString& writtenPath, SaveJob::Outcome& outcome,
                    bool reread, bool batch);
    // The item shows the save as done: with the file as written when reread.
    void markSaved(const QUuid& id, SaveJob::Outcome& outcome, bool reread);

    CropModel& q;
    FileDialogs* m_dialogs;
    ImageLoader* m_loader;
    std::unique_ptr<ProfileRemaker> m_profiles;
    std::unique_ptr<DustPlanner> m_specks;
    std::unique_ptr<SaveQueue> m_saves;
    // Whether the open under way has put items in the queue yet.
    bool m_openShowsItems = false;

    QList<Item> m_items;
    std::optional<QUuid> m_activeID;
    // The kept rectangle the model publishes is this plan's, when it keeps
    // anything.
    std::optional<TrimPlan::Plan> m_activePlan;
    std::optional<QString> m_errorMessage;
    QList<SkippedFile> m_skippedFiles;
    std::optional<QString> m_saveConfirmation;
    std::optional<QString> m_notice;
    double m_tolerance = 25.0;
    int m_margin = 0;
    CropEngine::Background m_background;
    bool m_keepJpegQuality = false;
    int m_ignoreSpecks = 0;
    bool m_sameCrop = false;
    // Of the items and options as they are; none once either changes.
    mutable std::optional<TrimPlan::SharedRects> m_sharedRects;
    TrimPlan::Pad m_pad;
    std::optional<QSize> m_shape;
    struct JpegHeader
    {
        std::optional<FileIdentity> identity; // of the file it was read from
        Result<ImageFile::JpegCrop::Header> header;
    };
    QHash<QUuid, JpegHeader> m_jpegHeaders;
    // The active item's thumbnail unpacked, which stands in for its full
    // image: the same image at every paint until the thumbnail changes.
    mutable QImage m_standIn;
    mutable std::uint64_t m_standInKey = 0;
    // The Save All under way: what its end sentence counts.
    struct SaveAll
    {
        qsizetype total = 0;
        qsizetype done = 0;
        Sentences::SaveAllCounts counts;
        // In the order the saves ended, which runs beside each other change.
        QList<std::pair<QUuid, SkippedFile>> failed;
    };
    std::optional<SaveAll> m_saveAll;
};

CropModel::Private::Private(CropModel& model, FileDialogs* dialogs, std::int64_t memoryBudget)
    : q(model), m_dialogs(dialogs), m_loader(new ImageLoader(memoryBudget, &model)),
      m_profiles(std::make_unique<ProfileRemaker>()), m_specks(std::make_unique<DustPlanner>()),
      m_saves(std::make_unique<SaveQueue>(*this, dialogs, m_loader->budget()))
{}

CropModel::CropModel(FileDialogs* dialogs, QObject* parent)
    : CropModel(dialogs, MemoryBudget::defaultCapacity(), parent)
{}

CropModel::CropModel(FileDialogs* dialogs, std::int64_t memoryBudget, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(*this, dialogs, memoryBudget))
{
    ImageLoader* loader = d->m_loader;
    connect(d->m_saves.get(), &SaveQueue::savingChanged, this, &CropModel::savingChanged);
    connect(d->m_saves.get(), &SaveQueue::undoChanged, this, &CropModel::undoChanged);
    // An undo waits for no save: it is offered only when none runs.
    connect(this, &CropModel::savingChanged, this, &CropModel::undoChanged);
    connect(d->m_profiles.get(), &ProfileRemaker::made, this,
            [this](const QUuid& id, const std::optional<FileIdentity>& identity,
                   CropEngine::Background background,
                   const std::optional<CropEngine::Profile>& profile) {
                d->publishProfile(id, identity, background, profile);
            });
    connect(d->m_specks.get(), &DustPlanner::planned, this,
            [this](const QUuid& id, const std::optional<FileIdentity>& identity,
                   const TrimPlan::Options& trim,
                   const TrimPlan::Plan& plan) { d->publishSpeckPlan(id, identity, trim, plan); });
    loader->setQueuedFiles([this] { return d->queuedFiles(); });
    connect(loader, &ImageLoader::openProgressChanged, this, &CropModel::openProgressChanged);
    connect(loader, &ImageLoader::openRead, this,
            [this](const OpenBatch& batch) { d->publishOpen(batch); });
    connect(loader, &ImageLoader::openFinished, this, &CropModel::openFinished);
    connect(loader, &ImageLoader::imageDecoded, this,
            [this](const QUuid& id, const std::optional<FileIdentity>& asked,
                   const ItemReading::FullImage& decoded) { d->imageDecoded(id, asked, decoded); });
}

CropModel::~CropModel()
{
    // A save under way is let finish, with the budget still open, so that
    // quitting never leaves its file half done; saves still queued never
    // start. Reading stops first, so that nothing new starts meanwhile.
    d->m_loader->stop();
    d->m_saves.reset();
    d->m_profiles.reset();
    d->m_specks.reset();
    delete d->m_loader;
}

// --- The model's face -------------------------------------------------------

const QList<CropModel::Item>& CropModel::items() const
{
    return d->m_items;
}

std::optional<QUuid> CropModel::activeID() const
{
    return d->m_activeID;
}

std::optional<QRectF> CropModel::activeKeptRect() const
{
    const auto& plan = d->m_activePlan;
    if (!plan || !plan->keeps())
        return std::nullopt;
    return QRectF(plan->kept);
}

std::optional<TrimPlan::Plan> CropModel::activePlan() const
{
    return d->m_activePlan;
}

std::optional<TrimPlan::Plan> CropModel::planOf(const Item& item) const
{
    return d->knownPlanOf(item);
}

std::optional<TrimPlan::Flag> CropModel::flagOf(const Item& item) const
{
    const auto plan = d->knownPlanOf(item);
    if (!plan)
        return std::nullopt;
    return TrimPlan::flag(*plan, QSize(int(item.width()), int(item.height())));
}

std::optional<QString> CropModel::errorMessage() const
{
    return d->m_errorMessage;
}

const QList<SkippedFile>& CropModel::skippedFiles() const
{
    return d->m_skippedFiles;
}

std::optional<QString> CropModel::saveConfirmation() const
{
    return d->m_saveConfirmation;
}

std::optional<QString> CropModel::notice() const
{
    return d->m_notice;
}

double CropModel::tolerance() const
{
    return d->m_tolerance;
}

void CropModel::setTolerance(double tolerance)
{
    d->setTolerance(tolerance);
}

int CropModel::margin() const
{
    return d->m_margin;
}

void CropModel::setMargin(int margin)
{
    d->setMargin(margin);
}

CropEngine::Background CropModel::background() const
{
    return d->m_background;
}

void CropModel::setBackground(CropEngine::Background background)
{
    d->setBackground(background);
}

bool CropModel::keepJpegQuality() const
{
    return d->m_keepJpegQuality;
}

void CropModel::setKeepJpegQuality(bool keep)
{
    d->setKeepJpegQuality(keep);
}

int CropModel::ignoreSpecks() const
{
    return d->m_ignoreSpecks;
}

void CropModel::setIgnoreSpecks(int size)
{
    d->setIgnoreSpecks(size);
}

bool CropModel::sameCrop() const
{
    return d->m_sameCrop;
}

void CropModel::setSameCrop(bool same)
{
    d->setSameCrop(same);
}

std::optional<int> CropModel::sharedBy(const Item& item) const
{
    if (!d->m_sameCrop || !d->sharesRect(item))
        return std::nullopt;
    return d->sharedRects().imagesOf(QSize(int(item.width()), int(item.height())));
}

TrimPlan::Pad CropModel::pad() const
{
    return d->m_pad;
}

void CropModel::setPad(TrimPlan::Pad pad)
{
    d->setPad(pad);
}

std::optional<QSize> CropModel::shape() const
{
    return d->m_shape;
}

void CropModel::setShape(std::optional<QSize> shape)
{
    d->setShape(shape);
}

bool CropModel::canKeepJpegQuality() const
{
    return !d->currentTrim().pads();
}

std::optional<QRgb> CropModel::activeBorderColour() const
{
    return d->activeBorderColour();
}

std::optional<CropModel::Item> CropModel::active() const
{
    return d->active();
}

std::optional<qsizetype> CropModel::activePosition() const
{
    return d->activePosition();
}

bool CropModel::willTrim() const
{
    return d->willTrim();
}

bool CropModel::allSaved() const
{
    return d->allSaved();
}

std::optional<CropModel::OpenProgress> CropModel::openProgress() const
{
    return d->m_loader->openProgress();
}

QImage CropModel::activeImage() const
{
    return d->activeImage();
}

bool CropModel::activeImageIsFull() const
{
    return d->activeImageIsFull();
}

bool CropModel::hasFullImage(const QUuid& id) const
{
    return d->m_loader->cache().contains(id);
}

bool CropModel::isDecodingAhead() const
{
    return d->m_loader->isDecodingAhead();
}

void CropModel::open(const QStringList& paths)
{
    d->open(paths);
}

void CropModel::openAndShow(const QStringList& paths)
{
    d->open(paths, true);
}

void CropModel::openPanel()
{
    d->openPanel();
}

void CropModel::openFolderPanel()
{
    d->openFolderPanel();
}

void CropModel::select(const QUuid& id)
{
    d->select(id);
}

void CropModel::remove(const QUuid& id)
{
    d->remove(id);
}

void CropModel::reportError(const QString& sentence)
{
    d->reportError(sentence);
}

void CropModel::saveOverOriginal()
{
    d->saveOverOriginal();
}

void CropModel::saveAsNewFile()
{
    d->saveAsNewFile();
}

bool CropModel::saving() const
{
    return d->m_saves->saving();
}

bool CropModel::canUndoSave() const
{
    return d->m_saves->canUndo();
}

bool CropModel::undoIsSaveAll() const
{
    return d->m_saves->undoIsBatch();
}

void CropModel::undoSave()
{
    d->m_saves->undoLast(d->currentTrim());
}

void CropModel::saveAllOverOriginals()
{
    d->saveAllOverOriginals();
}

void CropModel::saveAllAsNew()
{
    d->saveAllAsNew();
}

void CropModel::cancelSaveAll()
{
    d->cancelSaveAll();
}

std::optional<CropModel::SaveAllProgress> CropModel::saveAllProgress() const
{
    if (!d->m_saveAll)
        return std::nullopt;
    return SaveAllProgress{d->m_saveAll->done, d->m_saveAll->total};
}

void CropModel::setMaxParallelDecodes(int count)
{
    d->m_loader->setMaxParallelDecodes(count);
}

void CropModel::setBeforeWriting(std::function<void()> step)
{
    d->m_saves->setBeforeWriting(std::move(step));
}

void CropModel::setBeforeReading(std::function<void(const QString& path)> step)
{
    d->m_loader->setBeforeReading(std::move(step));
}

// --- Published state -------------------------------------------------------

void CropModel::Private::setTolerance(double tolerance)
{
    m_sharedRects.reset();
    m_tolerance = tolerance;
    Q_EMIT q.toleranceChanged();
    recomputeActive();
}

void CropModel::Private::setMargin(int margin)
{
    m_sharedRects.reset();
    m_margin = std::max(margin, 0);
    Q_EMIT q.marginChanged();
    recomputeActive();
}

void CropModel::Private::setBackground(CropEngine::Background background)
{
    m_sharedRects.reset();
    m_background = background;
    Q_EMIT q.backgroundChanged();
    refreshProfile();
    // The level map is made for the background from the pixels, whatever
    // the profile is for.
    if (TrimPlan::needsLevelMap(currentTrim()))
        recomputeActive();
}

void CropModel::Private::setKeepJpegQuality(bool keep)
{
    m_sharedRects.reset();
    m_keepJpegQuality = keep;
    Q_EMIT q.keepJpegQualityChanged();
    recomputeActive();
}

void CropModel::Private::setIgnoreSpecks(int size)
{
    m_ignoreSpecks = std::clamp(size, 0, CropEngine::kMaxSpeck);
    Q_EMIT q.ignoreSpecksChanged();
    recomputeActive();
}

void CropModel::Private::setSameCrop(bool same)
{
    m_sharedRects.reset();
    m_sameCrop = same;
    Q_EMIT q.sameCropChanged();
    recomputeActive();
}

void CropModel::Private::setPad(TrimPlan::Pad pad)
{
    m_pad = {std::max(pad.amount, 0), pad.percent};
    Q_EMIT q.padChanged();
    recomputeActive();
}

void CropModel::Private::setShape(std::optional<QSize> shape)
{
    m_shape = shape && !shape->isEmpty() ? shape : std::nullopt;
    Q_EMIT q.shapeChanged();
    recomputeActive();
}

void CropModel::Private::setItems(QList<Item> items)
{
    m_sharedRects.reset();
    m_items = std::move(items);
    Q_EMIT q.itemsChanged();
    // Another item of the active one's size may share its rectangle now.
    if (m_sameCrop)
        recomputeActive();
}

void CropModel::Private::setActiveID(std::optional<QUuid> id)
{
    m_sharedRects.reset(); // the active item always takes part
    m_activeID = id;
    Q_EMIT q.activeIDChanged();
}

void CropModel::Private::setActivePlan(std::optional<TrimPlan::Plan> plan)
{
    m_activePlan = std::move(plan);
    Q_EMIT q.activeKeptRectChanged();
}

void CropModel::Private::setErrorMessage(std::optional<QString> message,
                                         QList<SkippedFile> skippedFiles)
{
    // The files belong to the message: a view that reads them when the
    // message changes finds those of the new one.
    m_skippedFiles = std::move(skippedFiles);
    Q_EMIT q.skippedFilesChanged();
    m_errorMessage = std::move(message);
    Q_EMIT q.errorMessageChanged();
}

void CropModel::Private::setSaveConfirmation(std::optional<QString> confirmation)
{
    m_saveConfirmation = std::move(confirmation);
    Q_EMIT q.saveConfirmationChanged();
    // Both say what was done last; whatever replaces one replaces the other.
    if (m_notice) {
        m_notice.reset();
        Q_EMIT q.noticeChanged();
    }
}

void CropModel::Private::setNotice(std::optional<QString> notice)
{
    if (notice && m_saveConfirmation) {
        m_saveConfirmation.reset();
        Q_EMIT q.saveConfirmationChanged();
    }
    m_notice = std::move(notice);
    Q_EMIT q.noticeChanged();
}

// --- Derived values --------------------------------------------------------

qsizetype CropModel::Private::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

std::optional<qsizetype> CropModel::Private::activePosition() const
{
    if (!m_activeID)
        return std::nullopt;
    const qsizetype index = indexOf(*m_activeID);
    if (index < 0)
        return std::nullopt;
    return index + 1;
}

std::optional<CropModel::Item> CropModel::Private::active() const
{
    const auto position = activePosition();
    if (!position)
        return std::nullopt;
    return m_items[*position - 1];
}

bool CropModel::Private::willTrim() const
{
    return m_activePlan && m_activePlan->trims();
}

bool CropModel::Private::allSaved() const
{
    return !m_items.isEmpty() &&
           std::all_of(m_items.begin(), m_items.end(), [](const Item& i) { return i.saved; });
}

std::optional<QRgb> CropModel::Private::activeBorderColour() const
{
    const auto item = active();
    if (!item || item->profileFor != m_background)
        return std::nullopt;
    return item->profile.borderColour(m_tolerance);
}

QImage CropModel::Private::activeImage() const
{
    const auto item = active();
    if (!item)
        return {};
    const QImage full = m_loader->cache().peek(item->id);
    if (!full.isNull())
        return full;
    if (m_standInKey != item->thumbnail.key()) {
        m_standIn = item->thumbnail.unpack();
        m_standInKey = item->thumbnail.key();
    }
    return m_standIn;
}

bool CropModel::Private::activeImageIsFull() const
{
    // The cache holds images of queued items only.
    return m_activeID && m_loader->cache().contains(*m_activeID);
}

// --- Active item -----------------------------------------------------------

TrimPlan::Options CropModel::Private::currentTrim() const
{
    return {m_tolerance,    m_margin,     m_background, m_keepJpegQuality,
            m_ignoreSpecks, std::nullopt, m_pad,        m_shape};
}

TrimPlan::Options CropModel::Private::trimFor(const Item& item) const
{
    TrimPlan::Options trim = currentTrim();
    if (m_sameCrop && !item.replaced)
        trim.shared = sharedRects().rectOf(QSize(int(item.width()), int(item.height())));
    return trim;
}

bool CropModel::Private::sharesRect(const Item& item) const
{
    return !item.replaced && (m_activeID == item.id || item.profileFor == m_background);
}

const TrimPlan::SharedRects& CropModel::Private::sharedRects() const
{
    if (!m_sharedRects) {
        const TrimPlan::Options trim = currentTrim();
        TrimPlan::SharedRects rects;
        const auto add = [&](const CropEngine::Profile& profile) {
            // Without the level map specks need, an item takes no part.
            TrimPlan::Subject subject;
            subject.profile = profile;
            rects.add(QSize(int(profile.width()), int(profile.height())),
                      TrimPlan::ownKept(subject, trim));
        };
        for (const Item& item : m_items) {
            if (item.replaced && item.replaced->profileFor == m_background)
                add(item.replaced->profile);
            else if (sharesRect(item))
                add(item.profile);
        }
        m_sharedRects = std::move(rects);
    }
    return *m_sharedRects;
}

namespace {

TrimPlan::Plan planWith(const CropModel::Item& item, const TrimPlan::Options& trim,
                        std::optional<Result<ImageFile::JpegCrop::Header>> header,
                        const std::optional<FileType>& output = std::nullopt)
{
    return TrimPlan::plan(
        {item.profile, item.type, item.source.animation.frameCount, std::move(header), output},
        trim);
}

} // namespace

TrimPlan::Plan CropModel::Private::planOf(const Item& item, const TrimPlan::Options& trim,
                                          const std::optional<FileType>& output)
{
    return planWith(item, trim, jpegHeaderFor(item, trim, output), output);
}

std::optional<TrimPlan::Plan> CropModel::Private::knownPlanOf(const Item& item) const
{
    if (m_activeID == item.id)
        return m_activePlan;
    if (item.profileFor != m_background)
        return std::nullopt;
    const TrimPlan::Options trim = trimFor(item);
    // The level map is made for the active item alone.
    if (TrimPlan::needsLevelMap(trim))
        return std::nullopt;
    if (!TrimPlan::needsJpegHeader(item.type, trim))
        return planWith(item, trim, std::nullopt);
    // A header is read on the main thread for the active item only: a
    // slider step over a long queue reads no files.
    const auto found = m_jpegHeaders.constFind(item.id);
    if (found == m_jpegHeaders.cend() || found->identity != item.identity)
        return std::nullopt;
    return planWith(item, trim, found->header);
}

std::optional<Result<ImageFile::JpegCrop::Header>>
CropModel::Private::jpegHeaderFor(const Item& item, const TrimPlan::Options& trim,
                                  const std::optional<FileType>& output)
{
    if (!TrimPlan::needsJpegHeader(item.type, trim, output))
        return std::nullopt;
    return jpegHeaderOf(item);
}

Result<ImageFile::JpegCrop::Header> CropModel::Private::jpegHeaderOf(const Item& item)
{
    // A few kilobytes, read once for each version of the file: a slider
    // step is a lookup.
    auto found = m_jpegHeaders.find(item.id);
    if (found == m_jpegHeaders.end() || found->identity != item.identity)
        found = m_jpegHeaders.insert(item.id,
                                     {item.identity, ImageFile::JpegCrop::readHeader(item.path)});
    return found->header;
}

void CropModel::Private::refreshProfile()
{
    const auto item = active();
    if (!item || item->profileFor == m_background)
        return;
    const QImage full = m_loader->cache().peek(item->id);
    if (full.isNull())
        return; // made once the image is decoded
    m_profiles->make(item->id, item->identity, m_background, full,
                     m_loader->cache().frames(item->id));
}

void CropModel::Private::publishProfile(const QUuid& id,
                                        const std::optional<FileIdentity>& identity,
                                        CropEngine::Background background,
                                        const std::optional<CropEngine::Profile>& profile)
{
    const qsizetype index = indexOf(id);
    // Made for pixels or a background the item has left behind meanwhile.
    if (!profile || index < 0 || m_items[index].identity != identity || background != m_background)
        return;
    QList<Item> items = m_items;
    items[index].profile = *profile;
    items[index].profileFor = background;
    setItems(std::move(items));
    if (m_activeID == id)
        recomputeActive();
}

void CropModel::Private::recomputeActive()
{
    const auto item = active();
    if (item && TrimPlan::needsLevelMap(currentTrim())) {
        // The plan shown stays until the new one is planned.
        planSpecks(*item);
        return;
    }
    setActivePlan(item ? std::optional(planOf(*item, trimFor(*item))) : std::nullopt);
}

void CropModel::Private::planSpecks(const Item& item)
{
    const QImage full = m_loader->cache().peek(item.id);
    if (full.isNull())
        return; // planned once the image is decoded
    const TrimPlan::Options trim = trimFor(item);
    m_specks->plan({item.id, item.identity, full, m_loader->cache().frames(item.id),
                    TrimPlan::Subject{item.profile, item.type, item.source.animation.frameCount,
                                      jpegHeaderFor(item, trim)},
                    trim});
}

void CropModel::Private::publishSpeckPlan(const QUuid& id,
                                          const std::optional<FileIdentity>& identity,
                                          const TrimPlan::Options& trim, const TrimPlan::Plan& plan)
{
    // A step the user has moved on from, or another item's, is dropped.
    const auto item = active();
    if (!item || item->id != id || item->identity != identity || trim != trimFor(*item))
        return;
    setActivePlan(plan);
}

void CropModel::Private::recomputeNewActive()
{
    // The last item's plan is not shown while this one's is planned.
    if (TrimPlan::needsLevelMap(currentTrim()))
        setActivePlan(std::nullopt);
    recomputeActive();
    prefetch();
    refreshProfile();
    Q_EMIT q.activeImageChanged();
}

// --- Full images -----------------------------------------------------------

std::optional<QUuid> CropModel::Private::nextUnsavedAfter(const QUuid& after) const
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

void CropModel::Private::prefetch()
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

void CropModel::Private::imageDecoded(const QUuid& id, const std::optional<FileIdentity>& asked,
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
        if (TrimPlan::needsLevelMap(currentTrim()))
            recomputeActive();
        Q_EMIT q.activeImageChanged();
    }
}

// --- Opening ---------------------------------------------------------------

void CropModel::Private::open(const QStringList& paths, bool showFirst)
{
    m_loader->open(paths, showFirst);
}

// An open's items are published as they are read, each after all before
// it, so the queue's order never changes once an item is in it. The first
// of them is merged by the rules of the whole call; the others follow it.
// The messages are decided at the end of the call.
void CropModel::Private::publishOpen(const OpenBatch& batch)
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
            if (!m_activeID || activeWasLastAndSaved || (firstItems && batch.showFirst)) {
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
        const auto [knownCount, known] = stillQueued(batch.known);
        if (!madeItems && known) {
            // Opening a file the queue holds shows it, as a pick would.
            if (m_activeID != known) {
                setActiveID(known);
                newActive = true;
            }
        } else if (!madeItems) {
            if (!skipped.isEmpty())
                setErrorMessage(Sentences::skipped(skipped.size()), skipped);
            else if (!batch.inputWasEmpty && batch.known.isEmpty())
                setErrorMessage(Sentences::noImages());
            return;
        }
        if (skipped.isEmpty())
            setErrorMessage(std::nullopt);
        else
            setErrorMessage(Sentences::skipped(skipped.size()), skipped);
        if (knownCount > 0)
            setNotice(Sentences::alreadyQueued(knownCount));
    }
    if (newActive)
        recomputeNewActive();
    else if (!newItems.isEmpty())
        prefetch(); // the next image to save may be a new one
}

QSet<FileKey> CropModel::Private::queuedFiles() const
{
    QSet<FileKey> keys;
    keys.reserve(m_items.size());
    for (const Item& item : m_items) {
        if (item.identity)
            keys.insert(keyOf(*item.identity));
    }
    return keys;
}

std::pair<qsizetype, std::optional<QUuid>>
CropModel::Private::stillQueued(const QList<KnownFile>& known)
{
    if (known.isEmpty())
        return {0, std::nullopt};
    QHash<FileKey, QUuid> queued;
    queued.reserve(m_items.size());
    for (const Item& item : m_items) {
        if (item.identity)
            queued.insert(keyOf(*item.identity), item.id);
    }
    std::optional<QUuid> first;
    QStringList removed;
    for (const KnownFile& file : known) {
        const auto found = queued.constFind(file.key);
        if (found == queued.cend())
            removed << file.path;
        else if (!first)
            first = *found;
    }
    if (!removed.isEmpty())
        open(removed);
    return {known.size() - removed.size(), first};
}

void CropModel::Private::openPanel()
{
    const auto chosen = m_dialogs->chooseFilesToOpen(ImageFile::acceptedTypes());
    if (chosen)
        open(*chosen);
}

void CropModel::Private::openFolderPanel()
{
    const auto chosen = m_dialogs->chooseFolderToOpen();
    if (chosen)
        open({*chosen});
}

// --- Selection and removal -------------------------------------------------

void CropModel::Private::select(const QUuid& id)
{
    if (m_activeID == id)
        return;
    setActiveID(id);
    setSaveConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    recomputeNewActive();
}

void CropModel::Private::remove(const QUuid& id)
{
    const qsizetype position = indexOf(id);
    if (position < 0)
        return;
    const bool wasActive = m_activeID == id;
    QList<Item> items = m_items;
    items.removeAt(position);
    m_loader->cache().remove(id);
    m_jpegHeaders.remove(id);
    m_saves->forgetUndoOf(id);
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

void CropModel::Private::reportError(const QString& sentence)
{
    setErrorMessage(sentence);
}

// --- Saving ----------------------------------------------------------------

bool CropModel::Private::activeSaveRefused(const QString& path)
{
    if (!m_activePlan || m_activePlan->keeps())
        return false;
    if (m_activePlan->outcome == TrimPlan::Plan::Outcome::Refused)
        setErrorMessage(Sentences::writeFailure(path, m_activePlan->reason));
    else
        setErrorMessage(Sentences::nothingToSave());
    return true;
}

void CropModel::Private::saveOverOriginal()
{
    const auto item = active();
    if (!item) {
        setErrorMessage(Sentences::nothingToSave());
        return;
    }
    if (activeSaveRefused(item->path))
        return;
    m_saves->push({item->id, trimFor(*item), std::nullopt, true, std::nullopt});
}

void CropModel::Private::saveAsNewFile()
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
    if (!m_saves->saving() && reloadIfChanged(*item))
        return;
    // The dialog comes back with the name and why, until it gives one that
    // can be written or is cancelled.
    QString suggested = suggestedSavePath(item->path, item->type);
    QString refusal;
    for (;;) {
        const auto chosen = m_dialogs->chooseSaveLocation(suggested, item->type, refusal);
        if (!chosen || chosen->isEmpty())
            return;
        auto target = saveTarget(*chosen, item->path, item->type);
        if (target) {
            // The dialog asked before replacing the name, so whatever stands
            // there is replaced, a link itself rather than the file it names.
            m_saves->push({item->id, trimFor(*item), std::move(*target), true, std::nullopt});
            return;
        }
        refusal = target.error().reason();
        suggested = withExtension(*chosen, item->path, item->type);
    }
}

void CropModel::Private::saveAllOverOriginals()
{
    saveAll(std::nullopt);
}

void CropModel::Private::saveAllAsNew()
{
    if (m_saveAll)
        return;
    if (m_items.isEmpty() || allSaved()) {
        setErrorMessage(Sentences::nothingToSave());
        return;
    }
    // Started from a launcher the working folder is /: a folder chooser
    // starts beside the image in view instead.
    const auto shown = active();
    const auto place =
        m_dialogs->chooseNewFilesPlace(shown ? QFileInfo(shown->path).absolutePath() : QString());
    if (place)
        saveAll(place);
}

// Each item becomes a save of its own, with the options of this moment, in
// the one queue every save goes through: it is checked, trimmed and written
// as Ctrl+S would, when its turn comes.
void CropModel::Private::saveAll(const std::optional<NewFilesPlace>& place)
{
    if (m_saveAll)
        return;
    QList<SaveQueue::Request> requests;
    for (const Item& item : std::as_const(m_items)) {
        if (item.saved)
            continue;
        SaveQueue::Request request{item.id, trimFor(item), std::nullopt, true, std::nullopt};
        request.batch = true;
        // Named as it is in the file's own type, whatever its extension says,
        // as the command line names its copies.
        if (place && place->where == NewFilesPlace::Where::IntoFolder)
            request.newFile = SaveTarget{
                QDir(place->folder).filePath(QFileInfo(item.path).fileName()), item.type};
        else if (place)
            request.newFile = SaveTarget{suggestedSavePath(item.path, item.type), item.type};
        requests << std::move(request);
    }
    if (requests.isEmpty()) {
        setErrorMessage(Sentences::nothingToSave());
        return;
    }
    m_saveAll = SaveAll{requests.size(), 0, {}, {}};
    setSaveConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    Q_EMIT q.saveAllProgressChanged();
    for (SaveQueue::Request& request : requests)
        m_saves->push(std::move(request));
}

void CropModel::Private::cancelSaveAll()
{
    if (!m_saveAll)
        return;
    const qsizetype dropped = m_saves->cancelBatch();
    m_saveAll->counts.cancelled += dropped;
    // The one being written, if any, finishes it.
    if (m_saveAll->done + m_saveAll->counts.cancelled == m_saveAll->total)
        finishSaveAll();
}

void CropModel::Private::saveFailed(const QUuid& id, bool batch, const QString& path,
                                    const QString& sentence, const QString& reason)
{
    if (batch)
        m_saveAll->failed.append({id, SkippedFile{path, reason}});
    else
        setErrorMessage(sentence);
}

// Files named in the order of their items in the queue, those removed
// since last.
QList<SkippedFile>
CropModel::Private::inQueueOrder(QList<std::pair<QUuid, SkippedFile>> files) const
{
    QHash<QUuid, qsizetype> indexes;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        indexes.insert(m_items[i].id, i);
    const auto position = [&](const QUuid& id) { return indexes.value(id, m_items.size()); };
    std::stable_sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
        return position(a.first) < position(b.first);
    });
    QList<SkippedFile> ordered;
    ordered.reserve(files.size());
    for (auto& file : files)
        ordered.append(std::move(file.second));
    return ordered;
}

void CropModel::Private::saveAllStep()
{
    ++m_saveAll->done;
    Q_EMIT q.saveAllProgressChanged();
    if (m_saveAll->done + m_saveAll->counts.cancelled == m_saveAll->total)
        finishSaveAll();
}

void CropModel::Private::sayWhatABatchDid(const QString& sentence, QList<SkippedFile> failed)
{
    if (failed.isEmpty()) {
        setErrorMessage(std::nullopt);
        setNotice(sentence);
    } else {
        // What was said before it is not what was done last.
        setSaveConfirmation(std::nullopt);
        setErrorMessage(sentence, std::move(failed));
    }
}

void CropModel::Private::finishSaveAll()
{
    SaveAll batch = std::move(*m_saveAll);
    m_saveAll.reset();
    Q_EMIT q.saveAllProgressChanged();
    m_saves->closeBatch();
    // The names taken are in the list too, counted apart.
    batch.counts.failed = batch.failed.size() - batch.counts.nameTaken;
    sayWhatABatchDid(Sentences::savedAll(batch.counts), inQueueOrder(std::move(batch.failed)));
    // As after a single save, a saved active item gives way to the next.
    if (const auto item = active(); item && item->saved)
        advanceToNextUnsaved(item->id);
}

// The item is taken as it is when its save starts: a save before it may
// have written it, and this one then expects that file and trims what it
// now shows. The tolerance is the one of the moment it was pressed.
std::optional<SaveQueue::Job> CropModel::Private::prepare(const SaveQueue::Request& request)
{
    auto job = prepareJob(request);
    if (!job && request.batch)
        saveAllStep();
    return job;
}

std::optional<SaveQueue::Job> CropModel::Private::prepareJob(const SaveQueue::Request& request)
{
    const qsizetype index = indexOf(request.id);
    if (index < 0) {
        // Removed since the Save All began: nothing to say about it.
        if (!request.batch)
            setErrorMessage(Sentences::nothingToSave());
        return std::nullopt;
    }
    Item item = m_items[index];
    if (request.batch && changedOnDisk(item)) {
        // Read again on a worker, beside the others' saves.
        SaveJob::Input input;
        input.sourcePath = input.path = item.path;
        input.type = item.type;
        input.source = item.source;
        input.identity = item.identity;
        input.changed = true;
        input.beforeReading = m_loader->beforeReading();
        return SaveQueue::Job{std::move(item), std::move(input)};
    }
    if (!request.batch && reloadIfChanged(item))
        return std::nullopt;
    ImageCache& cache = m_loader->cache();
    const QImage full = cache.find(item.id);
    QString path = item.path;
    // Through a link the user opened, to the file it names; the file keeps
    // its mode, owner and group, or is not replaced.
    WriteMode mode = WriteMode::OverExisting;
    bool reread = true;
    std::optional<FileType> output;
    if (request.newFile && request.batch) {
        // Nobody was asked about any name: whatever stands there stays, the
        // source itself too, and the check is in the write that makes the
        // name, so a file that appears meanwhile is not replaced either.
        path = request.newFile->path;
        mode = WriteMode::CreateNew;
        reread = false;
    } else if (request.newFile) {
        // The source's own name chosen in the dialog is a save over it: the
        // item must then show, and expect, the file as written.
        const QString source = NativePath::canonical(item.path);
        reread = !source.isEmpty() && NativePath::canonical(request.newFile->path) == source;
        path = request.newFile->path;
        mode = reread ? WriteMode::OverExisting : WriteMode::CreateOrReplaceEntry;
        if (request.newFile->type != item.type)
            output = request.newFile->type;
    }
    // A profile made for another background is made again on the worker,
    // from the pixels, and gives the plan there.
    const TrimPlan::Options& trim = request.trim;
    std::optional<TrimPlan::Plan> plan;
    // So is one that ignores specks, from the level map made there.
    if (item.profileFor == trim.background && !TrimPlan::needsLevelMap(trim)) {
        plan = planOf(item, trim, output);
        if (request.batch && TrimPlan::flag(*plan, QSize(int(item.width()), int(item.height())))) {
            ++m_saveAll->counts.flagged;
            return std::nullopt;
        }
        if (plan->outcome == TrimPlan::Plan::Outcome::Refused) {
            saveFailed(item.id, request.batch, path, Sentences::writeFailure(path, plan->reason),
                       plan->reason);
            return std::nullopt;
        }
        if (!plan->keeps()) {
            saveFailed(item.id, request.batch, path, Sentences::nothingToSave(),
                       Sentences::nothingToKeepReason());
            return std::nullopt;
        }
    }
    SaveJob::Input input{.sourcePath = item.path,
                         .type = item.type,
                         .source = item.source,
                         .identity = item.identity,
                         .trim = trim,
                         .plan = plan,
                         .jpegHeader = plan ? std::nullopt : jpegHeaderFor(item, trim, output),
                         .full = full,
                         .frames = full.isNull() ? QList<QImage>() : cache.frames(item.id),
                         .path = path,
                         .output = output,
                         .mode = mode,
                         .reread = reread,
                         // In a Save All only the image on screen is read
                         // back: the others are made from their pixels.
                         .fromPixels = request.batch && m_activeID != item.id,
                         .keepOriginal = request.keepOriginal && mode == WriteMode::OverExisting,
                         .leaveFlagged = request.batch,
                         .leaveWhole = request.batch,
                         .beforeWriting = m_saves->beforeWriting()};
    return SaveQueue::Job{std::move(item), std::move(input)};
}

void CropModel::Private::saved(const SaveQueue::Running& running, SaveJob::Outcome& outcome)
{
    if (outcome.kind == SaveJob::Outcome::Kind::Cancelled) {
        // Dropped by a cancel while it waited for memory: left as it was.
        ++m_saveAll->counts.cancelled;
        if (m_saveAll->done + m_saveAll->counts.cancelled == m_saveAll->total)
            finishSaveAll();
        return;
    }
    publishSaved(running, outcome);
    if (running.batch)
        saveAllStep();
}

void CropModel::Private::publishSaved(const SaveQueue::Running& running, SaveJob::Outcome& outcome)
{
    const Item& item = running.item;
    const bool batch = running.batch;
    using Kind = SaveJob::Outcome::Kind;
    if (!outcome.decoded.isNull()) {
        const qsizetype index = indexOf(item.id);
        if (index >= 0 && m_items[index].identity == item.identity)
            m_loader->cache().insert(item.id, outcome.decoded, outcome.decodedFrames);
    }
    const int frames = item.source.animation.frameCount;
    switch (outcome.kind) {
    case Kind::Failed:
    case Kind::WriteFailed:
        saveFailed(item.id, batch, running.path,
                   Sentences::writeFailure(running.path, outcome.reason), outcome.reason);
        break;
    case Kind::NothingToSave:
        saveFailed(item.id, batch, running.path, Sentences::nothingToSave(),
                   Sentences::nothingToKeepReason());
        break;
    case Kind::FramesLost:
        saveFailed(item.id, batch, item.path, Sentences::framesLost(item.path, frames),
                   Sentences::framesLostReason(frames));
        break;
    case Kind::ChangedOnDisk:
        publishReload(item, std::move(outcome.read), batch);
        break;
    case Kind::OriginalNotKept:
        // A single save asks whether to replace it anyway; a Save All,
        // which asks nothing, leaves it.
        if (batch)
            saveFailed(item.id, batch, running.path, {}, outcome.reason);
        break;
    case Kind::Flagged:
        ++m_saveAll->counts.flagged;
        break;
    case Kind::NameTaken:
        if (batch)
            ++m_saveAll->counts.nameTaken;
        saveFailed(item.id, batch, running.path,
                   Sentences::writeFailure(running.path, outcome.reason),
                   Sentences::nameTakenReason());
        break;
    case Kind::Cancelled:
        break;
    case Kind::Written:
        finishSave(item.id, running.path, outcome, running.reread, batch);
        break;
    case Kind::Kept:
        // The file is the one the item shows: nothing to read back.
        if (batch)
            ++m_saveAll->counts.nothingToTrim;
        finishSave(item.id, running.path, outcome, false, batch);
        break;
    }
}

void CropModel::Private::restored(const SaveQueue::UndoStep& step,
                                  QList<SaveJob::Restore>& restores)
{
    if (step.batch)
        restoredAll(step.saves, restores);
    else
        restoredOne(step.saves.front(), restores.front());
}

void CropModel::Private::putBack(Item& item, const SaveQueue::SavedOriginal& saved,
                                 SaveJob::Restore& restore)
{
    item = saved.before;
    item.saved = false;
    if (restore.read) {
        item.type = restore.read->type;
        item.source = restore.read->source;
        item.profile = std::move(restore.read->profile);
        item.profileFor = {};
        item.thumbnail = std::move(restore.read->thumbnail);
        item.identity = restore.read->identity;
    } else if (restore.identity) {
        item.identity = restore.identity;
    }
    // The trimmed image held is not the file's any more.
    m_loader->cache().remove(item.id);
}

void CropModel::Private::restoredOne(const SaveQueue::SavedOriginal& saved,
                                     SaveJob::Restore& restore)
{
    using Kind = Trash::Restored::Kind;
    switch (restore.restored.kind) {
    case Kind::Done:
        if (const qsizetype index = indexOf(saved.before.id); index >= 0) {
            QList<Item> items = m_items;
            putBack(items[index], saved, restore);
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
        setErrorMessage(Sentences::restoreFailure(saved.path, restore.restored.reason));
        break;
    }
}

// The active item stays the one the user looks at; if it is put back, it
// shows its original.
void CropModel::Private::restoredAll(const QList<SaveQueue::SavedOriginal>& saves,
                                     QList<SaveJob::Restore>& restores)
{
    QHash<QUuid, qsizetype> indexes;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        indexes.insert(m_items[i].id, i);
    QList<Item> items = m_items;
    qsizetype putBackCount = 0;
    bool activePutBack = false;
    QList<std::pair<QUuid, SkippedFile>> notPutBack;
    using Kind = Trash::Restored::Kind;
    for (qsizetype i = 0; i < saves.size(); ++i) {
        const SaveQueue::SavedOriginal& saved = saves[i];
        SaveJob::Restore& restore = restores[i];
        switch (restore.restored.kind) {
        case Kind::Done:
            ++putBackCount;
            if (const auto index = indexes.constFind(saved.before.id); index != indexes.cend()) {
                putBack(items[*index], saved, restore);
                activePutBack = activePutBack || saved.before.id == m_activeID;
            }
            break;
        case Kind::Gone:
            notPutBack.append({saved.before.id,
                               SkippedFile{saved.path, Sentences::originalGoneFromTrashReason()}});
            break;
        case Kind::Changed:
            notPutBack.append(
                {saved.before.id, SkippedFile{saved.path, Sentences::changedSinceSavedReason()}});
            break;
        case Kind::Failed:
            notPutBack.append({saved.before.id, SkippedFile{saved.path, restore.restored.reason}});
            break;
        }
    }
    setItems(std::move(items));
    const QString sentence = Sentences::putBackAll(putBackCount, notPutBack.size());
    sayWhatABatchDid(sentence, inQueueOrder(std::move(notPutBack)));
    if (activePutBack)
        recomputeNewActive();
}

// The rectangle and the pixels a save would write come from the file as it
// was read. If another program has changed or replaced it since, writing
// them would undo its work: the item is read again instead, nothing is
// written, and this says true.
bool CropModel::Private::reloadIfChanged(Item& item)
{
    if (!changedOnDisk(item))
        return false;
    reload(item);
    return true;
}

// Whether another program changed or replaced the item's file since it was
// read; a file that is only touched is taken as it now is.
bool CropModel::Private::changedOnDisk(Item& item)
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
    return true;
}

void CropModel::Private::reload(const Item& item)
{
    auto read = ItemReading::read(item.path, *m_loader->budget(), true, kUserWaits);
    publishReload(item, read ? std::optional(std::move(*read)) : std::nullopt, false);
}

void CropModel::Private::publishReload(const Item& item, std::optional<ItemReading::ItemFile> file,
                                       bool batch)
{
    const qsizetype index = indexOf(item.id);
    if (!file || index < 0) {
        saveFailed(item.id, batch, item.path, Sentences::changedAndUnreadable(item.path),
                   Sentences::changedAndUnreadableReason());
        return;
    }
    QList<Item> items = m_items;
    Item& changed = items[index];
    changed.type = file->type;
    changed.source = file->source;
    changed.saved = false;
    takePixels(changed, std::move(*file));
    setItems(std::move(items));
    if (batch) {
        ++m_saveAll->counts.reloaded;
        if (m_activeID == item.id)
            recomputeNewActive();
        return;
    }
    recomputeNewActive();
    setErrorMessage(Sentences::changedOnDisk(item.path));
}

void CropModel::Private::takePixels(Item& item, ItemReading::ItemFile file)
{
    item.profile = std::move(file.profile);
    item.profileFor = {};
    item.thumbnail = std::move(file.thumbnail);
    item.identity = file.identity;
    // A reading made from the pixels a save wrote holds no full image.
    if (file.image.isNull())
        m_loader->cache().remove(item.id);
    else
        m_loader->cache().insert(item.id, file.image, file.frames);
}

void CropModel::Private::finishSave(const QUuid& id, const QString& writtenPath,
                                    SaveJob::Outcome& outcome, bool reread, bool batch)
{
    markSaved(id, outcome, reread);
    if (batch) {
        // The user may be looking at another item meanwhile: it stays.
        if (outcome.kind == SaveJob::Outcome::Kind::Written)
            ++m_saveAll->counts.saved;
        if (m_activeID == id)
            recomputeNewActive();
        return;
    }
    // Encoded again where the cut in coded blocks was asked for: the notice
    // says so, which the line shows even when every image is saved.
    if (outcome.encodedAgainAs)
        setNotice(Sentences::savedEncodedAgain(
            writtenPath, outcome.encodedAgainAs->preferredExtension().toUpper()));
    else
        setSaveConfirmation(Sentences::fileName(writtenPath));
    setErrorMessage(std::nullopt);
    advanceToNextUnsaved(id);
}

void CropModel::Private::markSaved(const QUuid& id, SaveJob::Outcome& outcome, bool reread)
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
                if (!item.replaced)
                    item.replaced = Item::Replaced{item.profile, item.profileFor};
                takePixels(item, std::move(*outcome.read));
            } else {
                m_loader->cache().remove(id);
                item.identity = outcome.writtenIdentity;
            }
        }
        item.saved = true;
        setItems(std::move(items));
    }
}

void CropModel::Private::advanceToNextUnsaved(const QUuid& after)
{
    const auto next = nextUnsavedAfter(after);
    if (next)
        setActiveID(*next);
    recomputeNewActive();
}
