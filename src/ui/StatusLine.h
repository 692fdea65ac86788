// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CropModel.h"

#include <optional>
#include <QString>

// What the status line says for the model's state: the first of these that
// applies.
//   error      the model's error message, as it is
//   opening    while an open runs: "Opening 3 of 10…"
//   savingAll  while a Save All runs: "Saving 12 of 300…"
//   saving     while a save runs or waits: "Saving…"
//   notice     the model's notice, as it is: "Restored “a.png”."
//   allSaved   every queued image saved: "All 3 images saved."
//   savedNext  a save with two or more queued: "Saved a.png — next image ready."
//   saved      a save otherwise: "Saved a.png"
//   none       nothing
namespace StatusLine {

enum class Kind { None, Error, Opening, Saving, AllSaved, SavedNext, Saved, Notice };

struct Status
{
    Kind kind = Kind::None;
    QString text;
    friend bool operator==(const Status&, const Status&) = default;
};

// The parts of the model's state the line depends on.
struct State
{
    std::optional<QString> errorMessage;
    std::optional<QString> saveConfirmation;
    qsizetype itemCount = 0;
    bool allSaved = false;
    std::optional<CropModel::OpenProgress> openProgress;
    bool saving = false;
    std::optional<QString> notice = std::nullopt;
    std::optional<CropModel::SaveAllProgress> saveAllProgress = std::nullopt;

    static State of(const CropModel& model);
};

Status status(const State& state);

} // namespace StatusLine
