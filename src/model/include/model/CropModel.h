// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "filesystem/FileIdentity.h"
#include "imagefile/FileType.h"
#include "imagefile/PackedThumbnail.h"
#include "imagefile/SourceTraits.h"
#include "model/OpenProgress.h"
#include "model/SkippedFile.h"
#include "trim/TrimPlan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

class FileDialogs;

// The one model behind the window: the queue of opened images, the active
// one and the rectangle a save of it keeps, and the two status messages.
// Every assignment to a published property emits its signal, also when the
// value is equal; derived values are computed on every read.
//
// An item keeps no full-size pixels: its tolerance profile answers every
// slider step and its thumbnail stands in until the full image is decoded.
// Full images live in the loader's cache under the memory budget: the
// active one and the one a save moves on to are decoded ahead. Opening runs
// on the loader's workers too and publishes its items as they are read, in
// order; the messages follow when the call is done. Saves run on workers
// of their own: one at a time, but for those of a Save All, several at once.
class CropModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<CropModel::Item> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(std::optional<QUuid> activeID READ activeID NOTIFY activeIDChanged)
    Q_PROPERTY(
        std::optional<QRectF> activeKeptRect READ activeKeptRect NOTIFY activeKeptRectChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<SkippedFile> skippedFiles READ skippedFiles NOTIFY skippedFilesChanged)
    Q_PROPERTY(std::optional<QString> saveConfirmation READ saveConfirmation NOTIFY
                   saveConfirmationChanged)
    Q_PROPERTY(double tolerance READ tolerance WRITE setTolerance NOTIFY toleranceChanged)
    Q_PROPERTY(int margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(CropEngine::Background background READ background WRITE setBackground NOTIFY
                   backgroundChanged)
    Q_PROPERTY(bool keepJpegQuality READ keepJpegQuality WRITE setKeepJpegQuality NOTIFY
                   keepJpegQualityChanged)
    Q_PROPERTY(int ignoreSpecks READ ignoreSpecks WRITE setIgnoreSpecks NOTIFY ignoreSpecksChanged)
    Q_PROPERTY(bool sameCrop READ sameCrop WRITE setSameCrop NOTIFY sameCropChanged)
    Q_PROPERTY(TrimPlan::Pad pad READ pad WRITE setPad NOTIFY padChanged)
    Q_PROPERTY(std::optional<QSize> shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(std::optional<CropModel::OpenProgress> openProgress READ openProgress NOTIFY
                   openProgressChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(std::optional<QString> notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool canUndoSave READ canUndoSave NOTIFY undoChanged)
    Q_PROPERTY(std::optional<CropModel::SaveAllProgress> saveAllProgress READ saveAllProgress NOTIFY
                   saveAllProgressChanged)

public:
    struct Item
    {
        QUuid id;
        QString path;
        FileType type;
        CropEngine::Profile profile;
        // Kept encoded: a view unpacks the ones it shows, and keeps them.
        PackedThumbnail thumbnail;
        // The file as it was read or last written by us; a save checks it.
        std::optional<FileIdentity> identity;
        bool saved = false;
        // What the file held beyond its pixels, kept by every save.
        ImageFile::SourceTraits source;
        // The background the profile was made for: read from a file, white.
        CropEngine::Background profileFor;
        // Once saved over its file and read back, the image it replaced, by
        // which Same Crop for All still counts the item in the set it was
        // cut with: the others' rectangle does not shrink as they are saved
        // one by one.
        struct Replaced
        {
            CropEngine::Profile profile;
            CropEngine::Background profileFor;
        };
        std::optional<Replaced> replaced = std::nullopt;

        std::int64_t width() const { return profile.width(); }
        std::int64_t height() const { return profile.height(); }
    };

    using OpenProgress = ::OpenProgress;
    // Items of a Save All done (saved, left or failed) of those it took.
    struct SaveAllProgress
    {
        qsizetype done = 0;
        qsizetype total = 0;
        friend bool operator==(const SaveAllProgress&, const SaveAllProgress&) = default;
    };

    // The dialogs stay owned by the caller and must outlive the model. The
    // budget bounds the decoded pixels in memory; by default
    // MemoryBudget::defaultCapacity().
    explicit CropModel(FileDialogs* dialogs, QObject* parent = nullptr);
    CropModel(FileDialogs* dialogs, std::int64_t memoryBudget, QObject* parent = nullptr);
    ~CropModel() override;

    const QList<Item>& items() const;
    std::optional<QUuid> activeID() const;
    // The rectangle a save of the active item keeps: see activePlan.
    std::optional<QRectF> activeKeptRect() const;
    // What a save of the active item would do with the options as they
    // are; none without an active item. The active rectangle is its kept
    // one when it keeps anything, and none when it cannot be cut (its
    // reason says why). Changes with the active rectangle.
    std::optional<TrimPlan::Plan> activePlan() const;
    // What a save of the item would do with the options as they are, as far
    // as the model knows it without reading the file: the active item's is
    // activePlan; another's is known while its profile is made for the
    // background in effect and, where it is cut in its coded blocks, its
    // JPEG header has been read (as it is while the item is active).
    // Computed on every read; it may change with activeKeptRectChanged,
    // backgroundChanged and itemsChanged.
    std::optional<TrimPlan::Plan> planOf(const Item& item) const;
    // Why saving the item looks wrong by that plan (TrimPlan::flag, at its
    // limit), for the queue to mark; none when it looks right or its plan
    // is not known.
    std::optional<TrimPlan::Flag> flagOf(const Item& item) const;
    std::optional<QString> errorMessage() const;
    // The files the error message counts as not opened, with why, in the
    // order they were found; empty for any other message or none. Assigned
    // with every message, just before it.
    const QList<SkippedFile>& skippedFiles() const;
    std::optional<QString> saveConfirmation() const;
    // A sentence saying what was just done when it is no plain save:
    // "Restored “a.png”.", or a save as another format that encoded a JPEG
    // again though Keep JPEG Quality was on. A new confirmation clears it,
    // and it clears the confirmation.
    std::optional<QString> notice() const;
    double tolerance() const;
    // Recomputes the active rectangle, every time.
    void setTolerance(double tolerance);
    // Pixels kept around the artwork on every side, within the image; 0 by
    // default, and a negative count is 0. The active rectangle is what is
    // kept, and what a save writes.
    int margin() const;
    void setMargin(int margin);
    // What counts as empty besides transparency: white by default. Each
    // item's profile is made for one background; the active item's is made
    // again on a worker from its full image, the others' when they become
    // active. Until then the active rectangle is the old profile's, and a
    // save makes the profile it needs itself.
    CropEngine::Background background() const;
    void setBackground(CropEngine::Background background);
    // Saves a JPEG by cutting its coded blocks instead of encoding it
    // again; the active rectangle of a JPEG is then the one that cut
    // keeps, its edges on the file's block grid. Off by default.
    bool keepJpegQuality() const;
    void setKeepJpegQuality(bool keep);
    // The size of the specks that count as background, 0 (none, the
    // default) to CropEngine::kMaxSpeck; other values are clamped. With
    // specks ignored the active rectangle is planned on a worker from the
    // full image, and follows each change as soon as it is planned (none
    // until the first is, or without the full image); another item's plan
    // is not known, and a save plans from the pixels itself.
    int ignoreSpecks() const;
    void setIgnoreSpecks(int size);
    // Same Crop for All: the items of one size share one rectangle, the
    // union of their own kept rectangles (TrimPlan::SharedRects), in their
    // plans, the active one's and every save's. Only items whose profile is
    // made for the background in effect, and the active one, take part: the
    // plan of another is not known (planOf), and a save of it makes its
    // profile and is cut to the shared rectangle grown to hold its own, so
    // no artwork is lost. An item saved over its file takes part by the
    // image it replaced, and is itself planned on its own again. Off by
    // default; the active rectangle follows it, and it as items come and go.
    bool sameCrop() const;
    void setSameCrop(bool same);
    // How many items share the item's rectangle (itself among them); none
    // while Same Crop for All is off or the item takes no part.
    std::optional<int> sharedBy(const Item& item) const;
    // Background added on every side of what is kept, past the image's
    // edges where needed: pixels, or a share of the kept rectangle's longer
    // side. None by default; a negative amount is 0.
    TrimPlan::Pad pad() const;
    void setPad(TrimPlan::Pad pad);
    // The aspect, width to height, the padded canvas grows to; none (the
    // default) keeps its own. An empty size is none.
    std::optional<QSize> shape() const;
    void setShape(std::optional<QSize> shape);
    // Whether Keep JPEG Quality can take effect: not while a pad or shape
    // is set, as coded blocks cannot be padded. Changes with padChanged and
    // shapeChanged.
    bool canKeepJpegQuality() const;
    // The colour that counts as empty in the active image at this
    // tolerance: for Auto, the one its corners agree on. None without an
    // active item, or while its profile is being made for the background.
    std::optional<QRgb> activeBorderColour() const;

    std::optional<Item> active() const;
    std::optional<qsizetype> activePosition() const;
    bool willTrim() const;
    bool allSaved() const;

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
    // The same, and the call's first image becomes the active one, new or
    // queued already: a file another launch hands over is the one the user
    // asked to see.
    void openAndShow(const QStringList& paths);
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
    bool saving() const;
    // Saves every unsaved item over its file, one after another on the
    // save worker, each as saveOverOriginal would with the options as they
    // are now. Items with nothing to trim are left as they are, and so are
    // those whose plan looks wrong (see flagOf), unsaved for a look. While it
    // runs the queue stays free to browse, errors are gathered rather than
    // shown, and no dialog asks anything: a file the trash cannot keep is
    // not replaced. At the end one notice (or, when some failed, an error
    // message with them as its skipped files) says what was done. Ignored
    // while one runs.
    void saveAllOverOriginals();
    // Asks once where (FileDialogs::chooseNewFilesPlace), then saves every
    // unsaved item as a new file there, as saveAllOverOriginals saves over
    // them: beside each image under the name the command line gives its copy,
    // or into the folder under the image's own name. A name a file already
    // has is never replaced: that item is named with why at the end and stays
    // unsaved. Items with nothing to trim write nothing, as on the command
    // line, and are counted. A cancel of the question does nothing.
    void saveAllAsNew();
    // Leaves the items of the Save All that have not started as they are;
    // the one being written finishes or rolls back.
    void cancelSaveAll();
    // While a Save All runs: how far it is. None when none runs.
    std::optional<SaveAllProgress> saveAllProgress() const;

    // A save over a file keeps the file it replaces in the user's trash
    // first; where it cannot, the dialogs ask whether to replace it anyway.
    // Whether a save can be undone: one kept its original, and no save runs.
    bool canUndoSave() const;
    // Puts back the original of the last save that kept one, on a worker:
    // the item is unsaved again and active, with its original image. The
    // status line says why when the saved file has changed since or the
    // original is no longer in the trash; that save is then forgotten.
    // After a Save All it puts back, in one step, every original that Save
    // All replaced and the trash kept, under the same rules: those put back
    // are unsaved and show their original, the active item stays, and one
    // sentence says what was done, naming the files that could not be put
    // back with why. Those that failed for a passing reason (not gone, not
    // changed) stay to be undone again, as one step.
    void undoSave();
    // Whether the next undo is of a Save All; changes with undoChanged.
    bool undoIsSaveAll() const;

    // How many files are decoded at once, at most; 1 decodes one after
    // another. The budget may allow fewer.
    void setMaxParallelDecodes(int count);
    // Runs on the save's worker once the source has been checked and before
    // the file is written: where tests play another program that writes the
    // file meanwhile, or hold a save.
    void setBeforeWriting(std::function<void()> step);
    // Runs on a reading worker before each file it reads, for an open or
    // ahead of being shown: where tests hold a read.
    void setBeforeReading(std::function<void(const QString& path)> step);

Q_SIGNALS:
    void itemsChanged();
    void activeIDChanged();
    void activeKeptRectChanged();
    void errorMessageChanged();
    void skippedFilesChanged();
    void saveConfirmationChanged();
    void toleranceChanged();
    void marginChanged();
    void backgroundChanged();
    void keepJpegQualityChanged();
    void ignoreSpecksChanged();
    void sameCropChanged();
    void padChanged();
    void shapeChanged();
    void openProgressChanged();
    void savingChanged();
    void noticeChanged();
    // canUndoSave may have changed.
    void undoChanged();
    void saveAllProgressChanged();
    // After each open call has published what it found.
    void openFinished();
    // The active image became the full one, or another one.
    void activeImageChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
