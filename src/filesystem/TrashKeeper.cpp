// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/TrashKeeper.h"

#include <QDateTime>

WriteResult TrashKeeper::keep(int dir, const QByteArray& folder, const QByteArray& name)
{
    Trash::Kept kept = Trash::keep(dir, folder, name, QDateTime::currentDateTime());
    if (!kept.entry)
        return Failure(Failure::Kind::OriginalNotKept, kept.failure.reason, kept.failure.error);
    m_entry = std::move(kept.entry);
    return {};
}

void TrashKeeper::discard()
{
    if (m_entry)
        Trash::discard(*m_entry);
    m_entry.reset();
}
