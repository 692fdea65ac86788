// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesystem/AtomicFile.h"
#include "filesystem/Trash.h"

#include <optional>

// Keeps the file a save replaces in the user's trash (see Trash::keep), and
// says where once the save is done.
class TrashKeeper : public AtomicFile::Keeper
{
public:
    WriteResult keep(int dir, const QByteArray& folder, const QByteArray& name) override;
    WriteResult check(int dir, const QByteArray& folder, const QByteArray& name) const override;
    void discard() override;

    // What the trash holds of the file replaced; none when nothing was kept.
    const std::optional<Trash::Entry>& entry() const { return m_entry; }

private:
    std::optional<Trash::Entry> m_entry;
};
