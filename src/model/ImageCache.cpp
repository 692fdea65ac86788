// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageCache.h"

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

void ImageCache::insert(const QUuid& id, const QImage& image)
{
    remove(id);
    const std::int64_t cost = image.sizeInBytes();
    m_entries.insert(id, Entry{image, ++m_clock});
    m_bytes += cost;
    m_budget.hold(cost);
    trim();
}

void ImageCache::remove(const QUuid& id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    const std::int64_t cost = found->image.sizeInBytes();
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
    const std::int64_t limit = m_budget.capacity() / 2;
    while (m_bytes > limit) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (m_kept.contains(it.key()))
                continue;
            if (oldest == m_entries.end() || it->lastUse < oldest->lastUse)
                oldest = it;
        }
        if (oldest == m_entries.end())
            return;
        remove(oldest.key());
    }
}
