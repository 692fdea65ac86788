// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileSink.h"

// Gathers strips in a builder that start makes afresh, take feeds and finish uses up, turning the
// profile upright only at the end.
bool ProfileSink::needsEdgeRows() const
{
    return m_background.kind() == CropEngine::Background::Kind::Auto;
}

bool ProfileSink::start(QSize stored, const QImage& topRow, const QImage& bottomRow)
{
    m_builder.emplace(stored, m_background, topRow, bottomRow);
    return true;
}

bool ProfileSink::take(const QImage& rows)
{
    return m_builder && m_builder->add(rows);
}

void ProfileSink::finish(QImageIOHandler::Transformations turn)
{
    if (!m_builder)
        return;
    if (auto stored = std::move(*m_builder).finish())
        m_profile = stored->transformed(turn);
    // Moving from the builder leaves the optional engaged; emptied, it makes take return false
    // until the next start.
    m_builder.reset();
}
