// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "filesystem/FileIdentity.h"

#include <optional>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

// Makes a queued image's profile again for another background, from its
// full image, on a worker of its own: ten to twenty milliseconds for 24
// megapixels, too long for the main thread. Lives on the main thread; its
// signal arrives there.
class ProfileRemaker : public QObject
{
    Q_OBJECT

public:
    explicit ProfileRemaker(QObject* parent = nullptr);
    // Waits for a profile being made.
    ~ProfileRemaker() override;

    // Makes the profile of the item's image (and an animation's frames)
    // for background, unless one for it is already being made. identity is
    // the file the image was read from, handed back with the profile.
    void make(const QUuid& id, const std::optional<FileIdentity>& identity,
              CropEngine::Background background, const QImage& image, const QList<QImage>& frames);

Q_SIGNALS:
    // None where CropEngine::Profile::fromImage gives none.
    void made(const QUuid& id, const std::optional<FileIdentity>& identity,
              CropEngine::Background background, const std::optional<CropEngine::Profile>& profile);

private:
    // The profiles being made, by item, and for which background.
    QHash<QUuid, CropEngine::Background> m_making;
    QThreadPool m_pool;
};
