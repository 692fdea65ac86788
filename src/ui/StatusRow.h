// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "StatusLine.h"

#include <QWidget>

class CropModel;
class QLabel;
class QProgressBar;

// The outcome of the last open or save as a symbol and a line of plain
// text in the case's colour, and a slim bar while an open runs. Hidden,
// taking no height, when there is nothing to say. Children, for tests:
// "statusText" (a QLabel) and "openProgress" (a QProgressBar).
class StatusRow : public QWidget
{
    Q_OBJECT

public:
    explicit StatusRow(CropModel* model, QWidget* parent = nullptr);

    const StatusLine::Status& status() const { return m_status; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyLook();

    CropModel* m_model;
    StatusLine::Status m_status;
    QLabel* m_symbol;
    QLabel* m_text;
    QProgressBar* m_progress;
};
