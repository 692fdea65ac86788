// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "imagefile/StripSink.h"

#include <optional>

// The artwork profile of a picture decoded a strip at a time, so that a
// trim that needs no pixels of its own (a lossless JPEG crop) never holds
// the whole image.
class ProfileSink : public ImageFile::StripSink
{
public:
    explicit ProfileSink(CropEngine::Background background) : m_background(background) {}

    // Auto's border colour comes from the corners.
    bool needsEdgeRows() const override;
    bool start(QSize stored, const QImage& topRow, const QImage& bottomRow) override;
    bool take(const QImage& rows) override;
    void finish(QImageIOHandler::Transformations turn) override;

    // The upright picture's profile once a decode finished; none before,
    // or where Profile::fromImage of the picture gives none.
    const std::optional<CropEngine::Profile>& profile() const { return m_profile; }

private:
    CropEngine::Background m_background;
    std::optional<CropEngine::ProfileBuilder> m_builder;
    std::optional<CropEngine::Profile> m_profile;
};
