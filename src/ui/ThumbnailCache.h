// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagefile/PackedThumbnail.h"

#include <cstdint>
#include <QHash>
#include <QImage>

// The queue's thumbnails unpacked for the views that draw them, each once:
// the drawer and the grid paint the same ones frame after frame, and a
// decode costs more than a tile. Bounded, so a long queue scrolled through
// keeps only the last few hundred shown; the one shown least recently goes
// first. An image handed out stays the same (the same cache key) while it
// is held, so the delegates' scaled copies of it stay valid. GUI thread.
class ThumbnailCache
{
public:
    // Several screenfuls of the grid and the drawer together.
    static constexpr qsizetype kBound = 320;

    explicit ThumbnailCache(qsizetype bound = kBound) : m_bound(bound) {}

    // The one the views share.
    static ThumbnailCache& shared();

    // thumbnail unpacked; null for a null one.
    QImage image(const PackedThumbnail& thumbnail);
    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry
    {
        QImage image;
        std::uint64_t lastUse = 0;
    };

    qsizetype m_bound;
    QHash<std::uint64_t, Entry> m_entries;
    std::uint64_t m_clock = 0;
};
