// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DetachedPool.h"
#include "filesystem/FileIdentity.h"
#include "ImageCache.h"
#include "ItemReading.h"
#include "model/MemoryBudget.h"
#include "model/OpenProgress.h"
#include "model/SkippedFile.h"
#include "OpenJob.h"
#include "PostBox.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <utility>

// What an open has read next: files that became images, in the order
// expansion gave them, each after every file before it. At the end of
// the call, finished is set, with the files of the whole call that did
// not become images and those left out as queued already.
struct OpenBatch
{
    QList<ItemReading::ItemFile> files;
    bool finished = false;
    QList<SkippedFile> skipped; // of the whole call, in order, once finished
    QList<KnownFile> known;     // likewise
    bool showFirst = false;     // as the open was asked
    bool inputWasEmpty = false;
};

// Everything the model reads from disk off the main thread: the opens, one
// after another, and the full images decoded ahead of being shown, all on
// one pool under one memory budget, the full images kept in one cache.
//
// Threads. The loader lives on the main thread: every member is called
// there and every signal arrives there. Its workers run ItemReading and
// FolderExpansion on values they were given and touch nothing of the loader
// but what they share with it by shared_ptr: the budget, an open's result
// slots and the PostBox through which a result reaches the loader, as a
// call queued to the main thread. The cache is the main thread's alone. A
// save on another worker may use budget(); its owner lets it end before the
// loader goes, since the budget is cancelled then.
//
// The destructor waits for nothing: it closes the boxes, drops the work not
// started and cancels the budget, so that work waiting for memory gives up.
// A decode inside a codec cannot be stopped; it ends on its own on a
// DetachedPool thread and its result reaches nobody.
class ImageLoader : public QObject
{
    Q_OBJECT

public:
    // An image the model wants held whole: the item it is for and the file
    // as the item knows it.
    struct Wanted
    {
        QUuid id;
        QString path;
        std::optional<FileIdentity> identity;
    };

    // An image read whole elsewhere, for the cache: the item it is for.
    using Adopted = std::pair<QUuid, ItemReading::FullImage>;

    explicit ImageLoader(std::int64_t memoryBudget, QObject* parent = nullptr);
    ~ImageLoader() override;

    const std::shared_ptr<MemoryBudget>& budget() const { return m_budget; }
    ImageCache& cache() { return m_cache; }
    const ImageCache& cache() const { return m_cache; }

    // How many files are decoded at once, at most; 1 decodes one after
    // another. The budget may allow fewer.
    void setMaxParallelDecodes(int count);

    // Queues an open; it starts when those before it are done. showFirst
    // goes with each of its batches.
    void open(const QStringList& paths, bool showFirst = false);
    // What each open asks as it starts: the files the queue holds then,
    // which it leaves out.
    void setQueuedFiles(std::function<QSet<FileKey>()> queued) { m_queued = std::move(queued); }
    // While an open runs: how far it is. None when none runs.
    std::optional<OpenProgress> openProgress() const { return m_openProgress; }

    // Holds these images whole from now on (and only these, for sure):
    // those in the cache count as used, the others are decoded.
    void decodeAhead(const QList<Wanted>& wanted);
    // Decodes one image on a worker, unless it is held or on its way.
    void decode(const Wanted& wanted);
    bool isDecodingAhead() const { return !m_decoding.isEmpty(); }
    // Images an open read whole, since they are likely shown next: held,
    // even under a tiny budget, until the next decodeAhead says what stays.
    void adopt(const QList<Adopted>& images);

    // Drops the work not started; the owner calls it before it waits for
    // anything of its own, so that no new decode starts meanwhile.
    void stop();

    // Runs on the worker before each file is read, for an open or ahead of
    // being shown: where tests hold a read.
    void setBeforeReading(std::function<void(const QString& path)> step)
    {
        m_beforeReading = std::move(step);
    }
    const std::function<void(const QString& path)>& beforeReading() const
    {
        return m_beforeReading;
    }

Q_SIGNALS:
    void openProgressChanged();
    // An open has read more; once it is finished, openFinished follows when
    // the next one has started.
    void openRead(const OpenBatch& batch);
    void openFinished();
    // A decode ahead that ended: the image is null when it failed. asked is
    // the file as the item knew it when asked, decoded.identity the file as
    // it was decoded.
    void imageDecoded(const QUuid& id, const std::optional<FileIdentity>& asked,
                      const ItemReading::FullImage& decoded);

private:
    void startNextOpen();
    void updateOpenProgress();
    void progressOpen(OpenJob& job);
    void finishOpen(OpenJob& job);

    std::shared_ptr<MemoryBudget> m_budget;
    ImageCache m_cache;
    DetachedPool m_pool;
    std::shared_ptr<PostBox> m_box;
    std::function<void(const QString&)> m_beforeReading;
    std::function<QSet<FileKey>()> m_queued;
    std::deque<OpenJob*> m_opens; // the first one runs
    std::optional<OpenProgress> m_openProgress;
    QSet<QUuid> m_decoding;
    quint64 m_requests = 0;
};
