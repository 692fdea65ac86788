// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class CropModel;
class ElidedLabel;
class QProgressBar;

// What the empty window shows while an open reads its first file: the
// name of what is being opened over a busy bar, centred, instead of the
// invitation to drop images. It follows the model's open progress.
class OpeningView : public QWidget
{
    Q_OBJECT

public:
    // The model stays owned by the caller and must outlive the view.
    explicit OpeningView(CropModel* model, QWidget* parent = nullptr);

    // "Opening “name”…", or "Opening…" without an open.
    QString text() const;
    QProgressBar* busy() const { return m_busy; }

private:
    void update();

    CropModel* m_model;
    ElidedLabel* m_name;
    QProgressBar* m_busy;
};
