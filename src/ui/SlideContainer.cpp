// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlideContainer.h"

#include "Fade.h"

#include <QEasingCurve>
#include <QEvent>
#include <QResizeEvent>
#include <QVariantAnimation>

// Turns one number, the fraction shown, into the container's visibility, its fixed size along the
// orientation and the offset of its content. setShown either sets that fraction at once or starts
// the animation, whose value changes arrive at the same setFraction. Resizes and layout requests
// from the content run it again with the fraction unchanged, so the size follows the content even
// at rest. The container starts hidden, at fraction 0.
SlideContainer::SlideContainer(Qt::Orientation orientation, QWidget* content, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_content(content),
      m_animation(new QVariantAnimation(this))
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFraction(value.toReal()); });
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFraction(0.0);
}

void SlideContainer::setShown(bool shown, int durationMs)
{
    // A running slide is let through even when it already heads the right way, so a second call
    // with duration 0 can finish it at once.
    if (shown == m_shown && m_animation->state() != QAbstractAnimation::Running)
        return;
    m_shown = shown;
    // Stopped before the jump below, or the running animation would overwrite the fraction with
    // its next value.
    m_animation->stop();
    const qreal target = shown ? 1.0 : 0.0;
    if (durationMs <= 0) {
        setFraction(target);
        return;
    }
    Fade::setUp(*m_animation, durationMs);
    // The start is the fraction reached so far: a slide reversed at 0.4 goes from 0.4 back to 0,
    // not from 1.
    Fade::retarget(*m_animation, m_fraction, target);
}

void SlideContainer::setFraction(qreal fraction)
{
    m_fraction = fraction;
    // A hidden container is out of the focus chain and of the layout.
    setVisible(fraction > 0.0);
    if (m_orientation == Qt::Horizontal)
        setFixedWidth(scaled(natural()).width());
    else
        setFixedHeight(scaled(natural()).height());
    updateGeometry();
    placeContent();
}

QSize SlideContainer::scaled(QSize size) const
{
    if (m_orientation == Qt::Horizontal)
        size.setWidth(qRound(size.width() * m_fraction));
    else
        size.setHeight(qRound(size.height() * m_fraction));
    return size;
}

QSize SlideContainer::natural() const
{
    QSize size = m_content->sizeHint();
    // Content whose height depends on its width (the header on two lines
    // when narrow) gets the height for the width it is given.
    if (m_orientation == Qt::Vertical && m_content->hasHeightForWidth() && width() > 0)
        size.setHeight(m_content->heightForWidth(width()));
    return size;
}

QSize SlideContainer::sizeHint() const
{
    return scaled(natural());
}

QSize SlideContainer::minimumSizeHint() const
{
    QSize size = m_content->minimumSizeHint();
    // Along the slide the minimum is the current scaled size, since the content's own minimum
    // would keep the container from closing.
    return m_orientation == Qt::Horizontal ? QSize(sizeHint().width(), size.height())
                                           : QSize(size.width(), sizeHint().height());
}

void SlideContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a new width can change the height the content needs. The height set by setFraction
    // comes back here with the width unchanged and just places the content, so the two do not call
    // each other forever.
    if (m_orientation == Qt::Vertical && event->size().width() != event->oldSize().width() &&
        m_content->hasHeightForWidth())
        setFraction(m_fraction);
    else
        placeContent();
}

bool SlideContainer::eventFilter(QObject* watched, QEvent* event)
{
    // The content's natural size can change (a second line in the header).
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        setFraction(m_fraction);
    return QWidget::eventFilter(watched, event);
}

void SlideContainer::placeContent()
{
    // The content slides in from the leading or top edge, full size.
    const QSize full = natural();
    // The offset is negative while sliding: a container 100 wide with content 300 wide puts it at
    // x = -200, and its last 100 pixels show.
    if (m_orientation == Qt::Horizontal)
        m_content->setGeometry(width() - full.width(), 0, full.width(), height());
    else
        m_content->setGeometry(0, height() - full.height(), width(), full.height());
}
