// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

// One line of plain text, shortened in the middle to the width it is given
// so that a file name keeps its start and its extension. Never markup: the
// text is drawn as the characters it holds. Its size hint is the whole text;
// its minimum width is whatever the caller sets with setMinimumWidth().
class ElidedLabel : public QWidget
{
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
};
