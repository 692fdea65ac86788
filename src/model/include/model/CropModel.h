// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "filesystem/AtomicFile.h"
#include "filesystem/FileIdentity.h"
#include "filesystem/Trash.h"
#include "imagefile/FileType.h"
#include "imagefile/JpegCrop.h"
#include "imagefile/SourceTraits.h"
#include "model/ItemReading.h"
#include "model/MemoryBudget.h"
#include "model/OpenProgress.h"
#include "model/SaveJob.h"
#include "model/SkippedFile.h"
#include "trim/TrimPlan.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QRgb>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>

class FileDialogs;
class ImageLoader;
struct OpenBatch;

// The one model behind the window: the queue of opened images, the active
// one and its artwork rectangle under the tolerance, and the two status
// messages. Every assignment to a published property emits its signal, also
// when the value is equal; derived values are computed on every read.
//
// An item keeps no full-size pixels: its tolerance profile answers every
// slider step and its thumbnail stands in until the full image is decoded.
// Full images live in the loader's cache under the memory budget: the
// active one and the one a save moves on to are decoded ahead. Opening runs
// on the loader's workers too and publishes its items as they are read, in
// order; the messages follow when the call is done. Saves run on a worker
// of the model's own.
class CropModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<CropModel::Item> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(std::optional<QUuid> activeID READ activeID NOTIFY activeIDChanged)
    Q_PROPERTY(std::optional<QRectF> activeContentRect READ activeContentRect NOTIFY
                   activeContentRectChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<SkippedFile> skippedFiles READ skippedFiles NOTIFY skippedFilesChanged)
    Q_PROPERTY(std::optional<QString> saveConfirmation READ saveConfirmation NOTIFY
                   saveConfirmationChanged)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(int margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(CropEngine::Background background READ background WRITE setBackground NOTIFY
                   backgroundChanged)
    Q_PROPERTY(bool keepJpegQuality READ keepJpegQuality WRITE setKeepJpegQuality NOTIFY
                   keepJpegQualityChanged)
    Q_PROPERTY(std::optional<CropModel::OpenProgress> openProgress READ openProgress NOTIFY
                   openProgressChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(std::optional<QString> notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool canUndoSave READ canUndoSave NOTIFY undoChanged)

public:
    struct Item
    {
        QUuid id;
        QString path;
        FileType type;
        CropEngine::Profile profile;
        QImage thumbnail;
        // The file as it was read or last written by us; a save checks it.
        std::optional<FileIdentity> identity;
        bool saved = false;
        // What the file held beyond its pixels, kept by every save.
        ImageFile::SourceTraits source;
        // The background the profile was made for: read from a file, white.
        CropEngine::Background profileFor;

        std::int64_t width() const { return profile.width(); }
        std::int64_t height() const { return profile.height(); }
    };

    using OpenProgress = ::OpenProgress;

    // The dialogs stay owned by the caller and must outlive the model. The
    // budget bounds the decoded pixels in memory; by default
    // MemoryBudget::defaultCapacity().
    explicit CropModel(FileDialogs* dialogs, QObject* parent = nullptr);
    CropModel(FileDialogs* dialogs, std::int64_t memoryBudget, QObject* parent = nullptr);
    ~CropModel() override;

    const QList<Item>& items() const { return m_items; }
    std::optional<QUuid> activeID() const { return m_activeID; }
    std::optional<QRectF> activeContentRect() const { return m_activeContentRect; }
    // What a save of the active item would do with the options as they
    // are; none without an active item. The active rectangle is its kept
    // one when it keeps anything, and none when it cannot be cut (its
    // reason says why). Changes with the active rectangle.
    std::optional<TrimPlan::Plan> activePlan() const { return m_activePlan; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    // The files the error message counts as not opened, with why, in the
    // order they were found; empty for any other message or none. Assigned
    // with every message, just before it.
    const QList<SkippedFile>& skippedFiles() const { return m_skippedFiles; }
    std::optional<QString> saveConfirmation() const { return m_saveConfirmation; }
    // A sentence saying what was just done when it is no save: "Restored
    // “a.png”.". A new confirmation clears it, and it clears the confirmation.
    std::optional<QString> notice() const { return m_notice; }
    double threshold() const { return m_threshold; }
    // Recomputes the active rectangle, every time.
    void setThreshold(double threshold);
    // Pixels kept around the artwork on every side, within the image; 0 by
    // default, and a negative count is 0. The active rectangle is what is
    // kept, and what a save writes.
    int margin() const { return m_margin; }
    void setMargin(int margin);
    // What counts as empty besides transparency: white by default. Each
    // item's profile is made for one background; the active item's is made
    // again on a worker from its full image, the others' when they become
    // active. Until then the active rectangle is the old profile's, and a
    // save makes the profile it needs itself.
    CropEngine::Background background() const { return m_background; }
    void setBackground(CropEngine::Background background);
    // Saves a JPEG by cutting its coded blocks instead of encoding it
    // again; the active rectangle of a JPEG is then the one that cut
    // keeps, its edges on the file's block grid. Off by default.
    bool keepJpegQuality() const { return m_keepJpegQuality; }
    void setKeepJpegQuality(bool keep);
    // The colour that counts as empty in the active image at this
    // tolerance: for Auto, the one its corners agree on. None without an
    // active item, or while its profile is being made for the background.
    std::optional<QRgb> activeBorderColour() const;

    std::optional<Item> active() const;
    std::optional<qsizetype> activePosition() const;
    bool willTrim() const;
    bool allSaved() const;
    QString revealKey() const;

    // While an open runs: how far it is. None when none runs.
    std::optional<OpenProgress> openProgress() const;
    // The active item's full image once decoded, else its thumbnail; null
    // without an active item.
    QImage activeImage() const;
    bool activeImageIsFull() const;
    // Whether the item's full image is decoded and held (for tests and the
    // window's choice of what to paint).
    bool hasFullImage(const QUuid& id) const;
    // Whether images are being decoded ahead of being shown.
    bool isDecodingAhead() const;

    // Returns at once: the files are read on workers, and each joins the
    // queue once it and every file before it are read; the messages change
    // when all of them are done, then openFinished follows. A call made
    // while another runs follows it.
    void open(const QStringList& paths);
    void openPanel();
    // Asks for a folder and opens the images in it, as a dropped folder.
    void openFolderPanel();
    void select(const QUuid& id);
    void remove(const QUuid& id);
    // Says sentence in the status line, as the model's own errors are, for
    // what the window around it could not do; the next operation clears it.
    void reportError(const QString& sentence);
    // Both return once the save has started: the file is trimmed, written
    // and read back on a worker, and the queue and messages change when it
    // is done. A save pressed while another runs follows it, of the item
    // that was active when it was pressed.
    void saveOverOriginal();
    void saveAsNewFile();
    // Whether a save runs or waits to run.
    bool saving() const { return !m_saves.empty(); }

    // A save over a file keeps the file it replaces in the user's trash
    // first; where it cannot, the dialogs ask whether to replace it anyway.
    // Whether a save can be undone: one kept its original, and no save runs.
    bool canUndoSave() const { return !m_undo.empty() && m_saves.empty(); }
    // Puts back the original of the last save that kept one, on a worker:
    // the item is unsaved again and active, with its original image. The
    // status line says why when the saved file has changed since or the
    // original is no longer in the trash; that save is then forgotten.
    void undoSave();

    // How many files are decoded at once, at most; 1 decodes one after
    // another. The budget may allow fewer.
    void setMaxParallelDecodes(int count);
    // Runs on the save's worker once the source has been checked and before
    // the file is written: where tests play another program that writes the
    // file meanwhile, or hold a save.
    void setBeforeWriting(std::function<void()> step) { m_beforeWriting = std::move(step); }
    // Runs on a reading worker before each file it reads, for an open or
    // ahead of being shown: where tests hold a read.
    void setBeforeReading(std::function<void(const QString& path)> step);

Q_SIGNALS:
    void itemsChanged();
    void activeIDChanged();
    void activeContentRectChanged();
    void errorMessageChanged();
    void skippedFilesChanged();
    void saveConfirmationChanged();
    void thresholdChanged();
    void marginChanged();
    void backgroundChanged();
    void keepJpegQualityChanged();
    void openProgressChanged();
    void savingChanged();
    void noticeChanged();
    // canUndoSave may have changed.
    void undoChanged();
    // After each open call has published what it found.
    void openFinished();
    // The active image became the full one, or another one.
    void activeImageChanged();

private:
    // A save whose original the trash keeps: what an undo puts back.
    struct SavedOriginal
    {
        Item before; // the item as it was before the save
        QString path;
        FileIdentity written;
        Trash::Entry entry;
    };
    // One press of a save, as decided when it was pressed, or of an undo.
    struct SaveRequest
    {
        QUuid id;
        // What decides the kept rectangle, as it was when the save was pressed.
        TrimPlan::Options trim;
        // None for a save over the original, else the name chosen.
        std::optional<QString> newPath;
        // False once the user agreed to replace a file the trash can't keep.
        bool keepOriginal = true;
        // An undo: the save to take back.
        std::optional<SavedOriginal> undo;
    };
    // The save whose job runs: what its outcome is published for.
    struct RunningSave
    {
        Item item;
        QString path;
        bool reread = false;
    };

    // Says why, when the active item's plan keeps nothing a save could
    // write (path names the file in the sentence).
    bool activeSaveRefused(const QString& path);
    void queueSave(SaveRequest request);
    // Starts the first queued save, or says that none is under way.
    void startNextSave();
    bool startSave(const SaveRequest& request);
    void publishSave(SaveJob::Outcome outcome);
    void startRestore(const SavedOriginal& saved);
    void publishRestore(const SavedOriginal& saved, SaveJob::Restore restore);
    void forgetUndoOf(const QUuid& id);
    // Whether the item's file was found changed by another program, and so
    // read again (and said so); a file that is gone or unchanged is not.
    bool reloadIfChanged(Item& item);
    // Reads the item's file again, changed by another program, and says so.
    void reload(const Item& item);
    void publishReload(const Item& item, std::optional<ItemReading::ItemFile> file);
    // What a file read again gives the item: its profile, thumbnail and
    // identity, and its full image to the cache.
    void takePixels(Item& item, ItemReading::ItemFile file);
    void finishSave(const QUuid& id, const QString& writtenPath, SaveJob::Outcome& outcome,
                    bool reread);

    void publishOpen(const OpenBatch& batch);

    // Decodes ahead what will be shown: the active image and the next unsaved.
    void prefetch();
    void imageDecoded(const QUuid& id, const std::optional<FileIdentity>& asked,
                      const ItemReading::FullImage& decoded);
    std::optional<QUuid> nextUnsavedAfter(const QUuid& after) const;

    TrimPlan::Options currentTrim() const;
    // What a save of the item does under trim, by its profile.
    TrimPlan::Plan planOf(const Item& item, const TrimPlan::Options& trim);
    // What the plan of the item needs besides its profile: the JPEG header
    // when the cut is in coded blocks.
    std::optional<Result<ImageFile::JpegCrop::Header>> jpegHeaderFor(const Item& item,
                                                                     const TrimPlan::Options& trim);
    // The item's JPEG header, read once for each version of its file.
    Result<ImageFile::JpegCrop::Header> jpegHeaderOf(const Item& item);
    // Makes the active item's profile for the background on a worker, when
    // it is another's and the full image is held.
    void refreshProfile();
    void publishProfile(const QUuid& id, const std::optional<FileIdentity>& identity,
                        CropEngine::Background background,
                        std::optional<CropEngine::Profile> profile);

    void recomputeActive();
    // For a new active item (or new pixels of it): its rectangle, the images
    // to decode ahead, and the news that the active image changed.
    void recomputeNewActive();
    void advanceToNextUnsaved(const QUuid& after);
    qsizetype indexOf(const QUuid& id) const;

    void setItems(QList<Item> items);
    void setActiveID(std::optional<QUuid> id);
    void setActivePlan(std::optional<TrimPlan::Plan> plan);
    void setErrorMessage(std::optional<QString> message, QList<SkippedFile> skippedFiles = {});
    void setSaveConfirmation(std::optional<QString> confirmation);
    void setNotice(std::optional<QString> notice);

    FileDialogs* m_dialogs;
    ImageLoader* m_loader;
    // Whether the open under way has put items in the queue yet.
    bool m_openShowsItems = false;

    QList<Item> m_items;
    std::optional<QUuid> m_activeID;
    std::optional<QRectF> m_activeContentRect;
    std::optional<TrimPlan::Plan> m_activePlan;
    std::optional<QString> m_errorMessage;
    QList<SkippedFile> m_skippedFiles;
    std::optional<QString> m_saveConfirmation;
    std::optional<QString> m_notice;
    // Newest first.
    std::deque<SavedOriginal> m_undo;
    double m_threshold = 25.0;
    int m_margin = 0;
    CropEngine::Background m_background;
    bool m_keepJpegQuality = false;
    struct JpegHeader
    {
        std::optional<FileIdentity> identity; // of the file it was read from
        Result<ImageFile::JpegCrop::Header> header;
    };
    QHash<QUuid, JpegHeader> m_jpegHeaders;
    // The profiles being made, by item, and for which background.
    QHash<QUuid, CropEngine::Background> m_profiling;
    QThreadPool m_profilePool;
    std::function<void()> m_beforeWriting;
    // Saves run one at a time, the first of these; none waits for the
    // window but the one it runs.
    std::deque<SaveRequest> m_saves;
    std::optional<RunningSave> m_running;
    QThreadPool m_savePool;
};
