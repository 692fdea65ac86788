// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageLoader.h"

#include "ItemReading.h"
#include "model/CoreCount.h"

ImageLoader::ImageLoader(std::int64_t memoryBudget, QObject* parent)
    : QObject(parent), m_budget(std::make_shared<MemoryBudget>(memoryBudget)), m_cache(*m_budget),
      m_box(std::make_shared<PostBox>(this))
{
    m_pool.setMaxThreadCount(coreCount());
}

ImageLoader::~ImageLoader()
{
    // Workers that have not started never do, those waiting for memory give
    // up, and the ones decoding finish that file for nobody.
    m_box->close();
    stop();
    qDeleteAll(m_opens);
    m_budget->cancel();
}

void ImageLoader::stop()
{
    for (OpenJob* job : m_opens)
        job->disconnect(this);
    m_pool.clear();
}

void ImageLoader::setMaxParallelDecodes(int count)
{
    m_pool.setMaxThreadCount(std::max(1, count));
}

// --- Opening ---------------------------------------------------------------

void ImageLoader::open(const QStringList& paths, bool showFirst)
{
    auto* job = new OpenJob(paths, m_pool, m_budget, m_beforeReading, this);
    job->setShowFirst(showFirst);
    connect(job, &OpenJob::progressed, this, [this, job] { progressOpen(*job); });
    connect(job, &OpenJob::finished, this, [this, job] { finishOpen(*job); });
    m_opens.push_back(job);
    if (m_opens.size() == 1)
        startNextOpen();
}

void ImageLoader::progressOpen(OpenJob& job)
{
    updateOpenProgress();
    // The last file is handed on with the end of the call, so that an open
    // read all at once publishes in one step.
    if (job.done() == job.found())
        return;
    OpenBatch batch;
    batch.files = job.takeReady();
    batch.showFirst = job.showFirst();
    if (!batch.files.isEmpty())
        Q_EMIT openRead(batch);
}

void ImageLoader::finishOpen(OpenJob& job)
{
    OpenBatch batch;
    batch.files = job.takeReady();
    batch.finished = true;
    batch.skipped = job.skipped();
    batch.known = job.known();
    batch.showFirst = job.showFirst();
    batch.inputWasEmpty = job.paths().isEmpty();
    Q_EMIT openRead(batch);
    m_opens.pop_front();
    job.deleteLater();
    startNextOpen();
    Q_EMIT openFinished();
}

void ImageLoader::startNextOpen()
{
    if (m_opens.empty()) {
        m_openProgress.reset();
        Q_EMIT openProgressChanged();
        return;
    }
    m_opens.front()->start(m_queued ? m_queued() : QSet<FileKey>());
    updateOpenProgress();
}

void ImageLoader::updateOpenProgress()
{
    const OpenJob* job = m_opens.front();
    m_openProgress = OpenProgress{job->done(), job->found(), job->first()};
    Q_EMIT openProgressChanged();
}

// --- Full images -----------------------------------------------------------

void ImageLoader::decodeAhead(const QList<Wanted>& wanted)
{
    QList<QUuid> ids;
    for (const Wanted& image : wanted)
        ids << image.id;
    m_cache.keep(ids);
    for (const Wanted& image : wanted) {
        if (m_cache.contains(image.id))
            m_cache.find(image.id); // a use: what is shown is the last to go
        else
            decode(image);
    }
}

void ImageLoader::decode(const Wanted& wanted)
{
    if (m_cache.contains(wanted.id) || m_decoding.contains(wanted.id))
        return;
    m_decoding.insert(wanted.id);
    // Ahead of any queued open, and the newest request first: the image the
    // user looks at now matters more than one they have moved on from.
    const int priority = 1 + int(++m_requests % (1 << 30));
    m_pool.start(
        [this, wanted, budget = m_budget, box = m_box, before = m_beforeReading] {
            if (before)
                before(wanted.path);
            auto decoded = ItemReading::decode(wanted.path, *budget);
            ItemReading::FullImage image = decoded ? std::move(*decoded) : ItemReading::FullImage();
            box->post([this, id = wanted.id, asked = wanted.identity, image = std::move(image)] {
                m_decoding.remove(id);
                Q_EMIT imageDecoded(id, asked, image);
            });
        },
        priority);
}

void ImageLoader::adopt(const QList<Adopted>& images)
{
    QList<QUuid> kept = m_cache.kept();
    for (const auto& [id, image] : images)
        kept << id;
    m_cache.keep(kept);
    for (const auto& [id, image] : images)
        m_cache.insert(id, image.image, image.frames);
}
