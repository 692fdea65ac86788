// SPDX-License-Identifier: GPL-3.0-or-later
#include "BarPanel.h"

#include "ui/Style.h"

#include <QEvent>
#include <QPainter>

// Fills the widget from the current palette at each paint, while changeEvent() lets a subclass
// renew colours it set on its children.
BarPanel::BarPanel(QWidget* parent) : QWidget(parent) {}

void BarPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Style::bar(palette()));
}

void BarPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyLook();
    QWidget::changeEvent(event);
}
