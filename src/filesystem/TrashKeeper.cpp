// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/TrashKeeper.h"

#include <QDateTime>

namespace {

// Turns the trash's answers into write results: a failure becomes OriginalNotKept with its reason
// and errno, while a successful keep leaves its entry in m_entry for discard to undo.
WriteResult notKept(const Trash::Failure& failure)
{
    return Failure(Failure::Kind::OriginalNotKept, failure.reason, failure.error);
}

} // namespace

WriteResult TrashKeeper::keep(int dir, const QByteArray& folder, const QByteArray& name)
{
    Trash::Kept kept = Trash::keep(dir, folder, name, QDateTime::currentDateTime());
    if (!kept.entry)
        return notKept(kept.failure);
    m_entry = std::move(kept.entry);
    return {};
}

WriteResult TrashKeeper::check(int dir, const QByteArray& folder, const QByteArray& name) const
{
    if (const auto failed = Trash::check(dir, folder, name))
        return notKept(*failed);
    return {};
}

void TrashKeeper::discard()
{
    if (m_entry)
        Trash::discard(*m_entry);
    // Reset so that a repeated discard does nothing and entry() reports nothing kept.
    m_entry.reset();
}
