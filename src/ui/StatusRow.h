// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SkippedFile.h"
#include "StatusLine.h"

#include <QWidget>

class CropModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QToolButton;

// The outcome of the last open or save as a symbol and a line of plain
// text in the case's colour, and a slim bar while an open runs. Hidden,
// taking no height, when there is nothing to say. When the line counts
// files that did not open, its tooltip names them with why, and a button
// beside it shows the same in a list under the line. Children, for tests:
// "statusText" (a QLabel), "openProgress" (a QProgressBar),
// "skippedToggle" (a QToolButton) and "skippedList" (a QListWidget). While
// a Save All runs the bar shows how far it is, and "cancelSaveAll" (a
// QToolButton) beside it cancels it.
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
    void showSkipped(const QList<SkippedFile>& files);
    void setExpanded(bool expanded);
    void applyLook();

    CropModel* m_model;
    StatusLine::Status m_status;
    QLabel* m_symbol;
    QLabel* m_text;
    QProgressBar* m_progress;
    QToolButton* m_toggle;
    QToolButton* m_cancel;
    QListWidget* m_list;
    QList<SkippedFile> m_skipped; // those the tooltip and the list show
};
