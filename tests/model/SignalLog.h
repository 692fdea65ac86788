// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CropModel.h"

#include <QStringList>

// Records which published properties of a model were assigned, in order.
class SignalLog
{
public:
    explicit SignalLog(CropModel& model)
    {
        watch(model, &CropModel::itemsChanged, "items");
        watch(model, &CropModel::activeIDChanged, "activeID");
        watch(model, &CropModel::activeKeptRectChanged, "activeKeptRect");
        watch(model, &CropModel::errorMessageChanged, "errorMessage");
        watch(model, &CropModel::saveConfirmationChanged, "saveConfirmation");
        watch(model, &CropModel::toleranceChanged, "tolerance");
    }

    // One entry per signal, repeats included.
    QStringList names;

private:
    void watch(CropModel& model, void (CropModel::*signal)(), const char* name)
    {
        // No receiver object ends this connection, so it lasts as long as the model. The lambda
        // holds the log's own address: the log must stay where it is and outlive any further
        // signals.
        QObject::connect(&model, signal, [this, name] { names << QString::fromLatin1(name); });
    }
};
