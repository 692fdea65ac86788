// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CropModel.h"
#include "ModelFixtures.h"

#include <QStringList>
#include <QTemporaryDir>

// A model with a queue of small framed PNGs in a temporary folder: each
// trims, so a save over the original writes it.
struct QueueFixture
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    CropModel model{&dialogs};

    // Writes count files named prefix1.png, prefix2.png, … and opens them;
    // false when writing or opening failed.
    bool open(int count, const QString& prefix = QStringLiteral("image"));
    // The path of a new file name in the folder, written as a framed PNG.
    QString write(const QString& name, QSize size = QSize(40, 30));
    // The same with its art where given: a 100 × 100 image whose art is 14
    // × 50 has 93 % trimmed away.
    QString write(const QString& name, QSize size, QRect art);
    QList<QUuid> ids() const;
};
