// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailCache.h"

#include <algorithm>

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache cache;
    return cache;
}

QImage ThumbnailCache::image(const PackedThumbnail& thumbnail)
{
    if (thumbnail.isNull())
        return {};
    ++m_clock;
    // A hit is stamped with the new clock value, so the smallest lastUse marks the entry unused
    // for longest.
    if (const auto found = m_entries.find(thumbnail.key()); found != m_entries.end()) {
        found->lastUse = m_clock;
        return found->image;
    }
    // A scan of a few hundred entries, only when one is decoded anyway.
    if (m_entries.size() >= m_bound && !m_entries.isEmpty()) {
        const auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        // Removed before the insert, so the size stays within a positive bound. QImage shares its
        // pixels, so a caller still holding this image keeps it.
        m_entries.erase(oldest);
    }
    return m_entries.insert(thumbnail.key(), Entry{thumbnail.unpack(), m_clock})->image;
}
