// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include <QCoreApplication>

namespace StatusLine {

namespace {

QString opening(const CropModel::OpenProgress& progress)
{
    // Until the folders are read nothing is counted yet.
    if (progress.found <= 0)
        return QCoreApplication::translate("StatusLine", "Opening…");
    // The file being read, counted from 1, rather than those finished: the
    // line never reads "0 of 10".
    const qsizetype current = std::min(progress.done + 1, progress.found);
    return QCoreApplication::translate("StatusLine", "Opening %1 of %2…")
        .arg(current)
        .arg(progress.found);
}

} // namespace

State State::of(const CropModel& model)
{
    return {model.errorMessage(), model.saveConfirmation(), model.items().size(),
            model.allSaved(),     model.openProgress(),     model.saving(),
            model.notice(),       model.saveAllProgress()};
}

Status status(const State& state)
{
    // An error is what the user must see first; while an open runs, what was
    // saved before says nothing about the queue about to change.
    if (state.errorMessage)
        return {Kind::Error, *state.errorMessage};
    if (state.openProgress)
        return {Kind::Opening, opening(*state.openProgress)};
    // The file being written, counted from 1, as an open counts.
    if (const auto& all = state.saveAllProgress)
        return {Kind::Saving, QCoreApplication::translate("StatusLine", "Saving %1 of %2…")
                                  .arg(std::min(all->done + 1, all->total))
                                  .arg(all->total)};
    // What the last save said is about to change.
    if (state.saving)
        return {Kind::Saving, QCoreApplication::translate("StatusLine", "Saving…")};
    if (state.notice)
        return {Kind::Notice, *state.notice};
    if (state.allSaved)
        return {Kind::AllSaved, QCoreApplication::translate("StatusLine", "All %n images saved.",
                                                            nullptr, int(state.itemCount))};
    if (state.saveConfirmation && state.itemCount >= 2)
        return {Kind::SavedNext,
                QCoreApplication::translate("StatusLine", "Saved %1 — next image ready.")
                    .arg(*state.saveConfirmation)};
    if (state.saveConfirmation)
        return {Kind::Saved,
                QCoreApplication::translate("StatusLine", "Saved %1").arg(*state.saveConfirmation)};
    return {};
}

} // namespace StatusLine
