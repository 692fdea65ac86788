// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResizeEdge.h"

#include <QMouseEvent>

ResizeEdge::ResizeEdge(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(kThickness);
}

// Measured on the screen, not in the strip: the strip moves with the edge
// it drags.
void ResizeEdge::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedAt = qRound(event->globalPosition().x());
    Q_EMIT pressed();
}

void ResizeEdge::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedAt)
        Q_EMIT dragged(qRound(event->globalPosition().x()) - *m_pressedAt);
}

void ResizeEdge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt.reset();
}
