// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <map>
#include <QImage>

// Images that painting asks for again and again, each made once and then
// only drawn. Emptied when it reaches its bound, so keys that keep changing
// (an easing colour, the thumbnails of a long queue) cannot make it grow
// without end. For the GUI thread, where painting happens.
template <typename Key> class ImageStore
{
public:
    explicit ImageStore(std::size_t bound) : m_bound(bound) {}

    // The image kept for key, made by make() when there is none.
    template <typename Make> QImage get(const Key& key, Make make)
    {
        if (const auto found = m_images.find(key); found != m_images.end())
            return found->second;
        if (m_images.size() >= m_bound)
            m_images.clear();
        return m_images.emplace(key, make()).first->second;
    }

private:
    std::size_t m_bound;
    std::map<Key, QImage> m_images;
};
