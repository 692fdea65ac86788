// SPDX-License-Identifier: GPL-3.0-or-later
#include "Divider.h"

#include "ui/Style.h"

#include <QPainter>

// Fixes the thickness at one pixel and lets the length stretch, so painting just fills the widget,
// in a colour read from the palette each time.
Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Style::separator(palette()));
}
