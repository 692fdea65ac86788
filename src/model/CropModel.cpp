#include "CropModel.h"

#include "FileDialogs.h"
#include "FolderExpansion.h"
#include "ImageFile.h"
#include "ImageOpening.h"
#include "OrderedParallel.h"
#include "SaveNaming.h"

#include <QFileInfo>

namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

CropModel::CropModel(FileDialogs* dialogs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_maxParallelDecodes(OrderedParallel::coreCount())
{}

// --- Published state -------------------------------------------------------

void CropModel::setThreshold(double threshold)
{
    m_threshold = threshold;
    Q_EMIT thresholdChanged();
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

void CropModel::setActiveContentRect(std::optional<QRectF> rect)
{
    m_activeContentRect = rect;
    Q_EMIT activeContentRectChanged();
}

void CropModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void CropModel::setSaveConfirmation(std::optional<QString> confirmation)
{
    m_saveConfirmation = std::move(confirmation);
    Q_EMIT saveConfirmationChanged();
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
    const auto item = active();
    if (!item || !m_activeContentRect)
        return false;
    return std::int64_t(m_activeContentRect->width()) != item->buffer.width() ||
           std::int64_t(m_activeContentRect->height()) != item->buffer.height();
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
    return id + QStringLiteral("#") + QString::number(item ? item->buffer.width() : 0) +
           QStringLiteral("x") + QString::number(item ? item->buffer.height() : 0);
}

// --- Active item -----------------------------------------------------------

void CropModel::recomputeActive()
{
    const auto item = active();
    setActiveContentRect(item ? CropEngine::contentRect(item->buffer, m_threshold) : std::nullopt);
}

std::optional<QImage> CropModel::croppedActiveImage() const
{
    const auto item = active();
    if (!item || !m_activeContentRect)
        return std::nullopt;
    return CropEngine::crop(item->buffer, *m_activeContentRect);
}

// --- Opening ---------------------------------------------------------------

QString CropModel::writeFailureMessage(const QString& path)
{
    return tr("Couldn’t write to “%1”.").arg(fileName(path));
}

QString CropModel::noImagesMessage()
{
    return tr("No supported images found.");
}

QString CropModel::skipMessage(qsizetype count)
{
    return count == 1 ? tr("%1 file couldn’t be opened.").arg(count)
                      : tr("%1 files couldn’t be opened.").arg(count);
}

void CropModel::open(const QStringList& paths)
{
    const QStringList expanded = FolderExpansion::expandingFolders(paths);

    QList<Item> newItems;
    qsizetype skipped = 0;
    OrderedParallel::map(
        expanded, m_maxParallelDecodes,
        [](const QString& path) { return std::make_pair(path, openImage(path)); },
        [&](std::pair<QString, std::optional<OpenedImage>> result) {
            if (!result.second) {
                ++skipped;
                return;
            }
            newItems.append(Item{QUuid::createUuid(), result.first, result.second->type,
                                 std::move(result.second->buffer), false});
        });

    if (newItems.isEmpty()) {
        if (skipped > 0)
            setErrorMessage(skipMessage(skipped));
        else if (!paths.isEmpty())
            setErrorMessage(noImagesMessage());
        return;
    }

    if (m_items.isEmpty() || (m_items.size() == 1 && m_items.first().saved)) {
        const QUuid first = newItems.first().id;
        setItems(std::move(newItems));
        setActiveID(first);
    } else {
        const qsizetype activeIndex = m_activeID ? indexOf(*m_activeID) : -1;
        const bool activeWasLastAndSaved =
            activeIndex >= 0 && activeIndex == m_items.size() - 1 && m_items[activeIndex].saved;
        const QUuid first = newItems.first().id;
        setItems(m_items + newItems);
        if (!m_activeID || activeWasLastAndSaved)
            setActiveID(first);
    }

    setSaveConfirmation(std::nullopt);
    setErrorMessage(skipped > 0 ? std::optional(skipMessage(skipped)) : std::nullopt);
    recomputeActive();
}

void CropModel::openPanel()
{
    const auto chosen = m_dialogs->chooseFilesToOpen(ImageFile::acceptedTypes());
    if (chosen)
        open(*chosen);
}

// --- Selection and removal -------------------------------------------------

void CropModel::select(const QUuid& id)
{
    if (m_activeID == id)
        return;
    setActiveID(id);
    setSaveConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    recomputeActive();
}

void CropModel::remove(const QUuid& id)
{
    const qsizetype position = indexOf(id);
    if (position < 0)
        return;
    const bool wasActive = m_activeID == id;
    QList<Item> items = m_items;
    items.removeAt(position);
    setItems(std::move(items));
    setSaveConfirmation(std::nullopt);
    setErrorMessage(std::nullopt);
    if (m_items.isEmpty()) {
        setActiveID(std::nullopt);
        setActiveContentRect(std::nullopt);
        return;
    }
    if (!wasActive)
        return;
    setActiveID(m_items[std::min(position, m_items.size() - 1)].id);
    recomputeActive();
}

// --- Saving ----------------------------------------------------------------

std::optional<CropModel::SaveJob> CropModel::startSave()
{
    // The trimmed image is taken first, so it reflects the tolerance at the
    // moment the save starts.
    auto item = active();
    auto trimmed = croppedActiveImage();
    if (!item || !trimmed) {
        setErrorMessage(tr("Nothing to save."));
        return std::nullopt;
    }
    return SaveJob{std::move(*item), std::move(*trimmed)};
}

bool CropModel::write(const SaveJob& job, const QString& path, WriteMode mode)
{
    if (ImageFile::save(job.trimmed, path, job.item.type, mode))
        return true;
    setErrorMessage(writeFailureMessage(path));
    return false;
}

void CropModel::finishSave(const QUuid& id, const QString& writtenPath,
                           std::optional<CropEngine::Buffer> reread)
{
    const qsizetype index = indexOf(id);
    if (index >= 0) {
        QList<Item> items = m_items;
        if (reread)
            items[index].buffer = std::move(*reread);
        items[index].saved = true;
        setItems(std::move(items));
    }
    setSaveConfirmation(fileName(writtenPath));
    setErrorMessage(std::nullopt);
    advanceToNextUnsaved(id);
}

void CropModel::saveOverOriginal()
{
    const auto job = startSave();
    // Through a link the user opened, to the file it names; the file keeps
    // its mode, owner and group, or is not replaced.
    if (!job || !write(*job, job->item.path, WriteMode::OverExisting))
        return;
    // The item shows the file as it now is; if it cannot be read back, the
    // old buffer stays and the save still counts.
    std::optional<CropEngine::Buffer> reread;
    if (const auto loaded = ImageFile::load(job->item.path))
        reread = CropEngine::Buffer::fromImage(loaded->image);
    finishSave(job->item.id, job->item.path, std::move(reread));
}

void CropModel::saveAsNewFile()
{
    const auto job = startSave();
    if (!job)
        return;
    const auto chosen = m_dialogs->chooseSaveLocation(
        suggestedSaveName(job->item.path, job->item.type), job->item.type);
    // The dialog asked before replacing the name, so whatever stands there is
    // replaced, a link itself rather than the file it names.
    if (!chosen || chosen->isEmpty() || !write(*job, *chosen, WriteMode::CreateOrReplaceEntry))
        return;
    finishSave(job->item.id, *chosen, std::nullopt);
}

void CropModel::advanceToNextUnsaved(const QUuid& after)
{
    const qsizetype position = indexOf(after);
    if (position >= 0) {
        const qsizetype n = m_items.size();
        for (qsizetype k = 1; k <= n; ++k) {
            const Item& candidate = m_items[(position + k) % n];
            if (!candidate.saved) {
                setActiveID(candidate.id);
                break;
            }
        }
    }
    recomputeActive();
}
