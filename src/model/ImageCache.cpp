// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCache.h"

// Keeps decoded images and books each change in held bytes twice, in m_bytes and in the budget, so
// the destructor can give back exactly what is left. Inserting and changing the kept set both end
// in trim, which evicts through remove.
ImageCache::~ImageCache()
{
    m_budget.hold(-m_bytes);
}

QImage ImageCache::find(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return {};
    found->lastUse = ++m_clock;
    return found->image;
}

std::int64_t ImageCache::Entry::cost() const
{
    // The first frame shares the image's pixels.
    std::int64_t bytes = image.sizeInBytes();
    for (qsizetype i = 1; i < frames.size(); ++i)
        bytes += frames[i].sizeInBytes();
    return bytes;
}

void ImageCache::insert(const QUuid& id, const QImage& image, const QList<QImage>& frames)
{
    // Gives back the bytes of an earlier entry under this id, which would otherwise stay counted.
    remove(id);
    const Entry entry{image, frames, ++m_clock};
    const std::int64_t cost = entry.cost();
    m_entries.insert(id, entry);
    m_bytes += cost;
    m_budget.hold(cost);
    trim();
}

void ImageCache::remove(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    // Read before erase, which invalidates the iterator.
    const std::int64_t cost = found->cost();
    m_entries.erase(found);
    m_bytes -= cost;
    m_budget.hold(-cost);
}

void ImageCache::keep(const QList<QUuid>& ids)
{
    m_kept = ids;
    trim();
}

void ImageCache::trim()
{
    // With a capacity of 100, an unkept image of 60 is evicted even when alone.
    const std::int64_t limit = m_budget.capacity() / 2;
    while (m_bytes > limit) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (m_kept.contains(it.key()))
                continue;
            if (oldest == m_entries.end() || it->lastUse < oldest->lastUse)
                oldest = it;
        }
        // Only kept images remain, so the total may stay above the limit.
        if (oldest == m_entries.end())
            return;
        remove(oldest.key());
    }
}
