// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryBudget.h"

#include <cstdint>
#include <QHash>
#include <QImage>
#include <QList>
#include <QUuid>

// The full-size decoded images of the queue, by item id. The images asked
// to be kept (the active one and the one a save moves on to) stay whatever
// they cost; others stay, least recently used first out, only while the
// cache holds no more than half the budget, so decodes always have the
// other half. Every byte held counts against the budget. Main thread only.
class ImageCache
{
public:
    explicit ImageCache(MemoryBudget& budget) : m_budget(budget) {}
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // A null image when id has none here. find counts as a use, peek not.
    QImage find(const QUuid& id);
    QImage peek(const QUuid& id) const { return m_entries.value(id).image; }
    bool contains(const QUuid& id) const { return m_entries.contains(id); }
    // An animation's frames (image first) are held with it and counted.
    void insert(const QUuid& id, const QImage& image, const QList<QImage>& frames = {});
    // The frames inserted with id's image; empty for a still image or none.
    QList<QImage> frames(const QUuid& id) const { return m_entries.value(id).frames; }
    void remove(const QUuid& id);
    // Replaces the set of images that are never evicted.
    void keep(const QList<QUuid>& ids);
    const QList<QUuid>& kept() const { return m_kept; }

    std::int64_t bytes() const { return m_bytes; }

private:
    struct Entry
    {
        QImage image;
        QList<QImage> frames;
        std::uint64_t lastUse = 0;

        std::int64_t cost() const;
    };

    void trim();

    MemoryBudget& m_budget;
    QHash<QUuid, Entry> m_entries;
    QList<QUuid> m_kept;
    std::int64_t m_bytes = 0;
    std::uint64_t m_clock = 0;
};
