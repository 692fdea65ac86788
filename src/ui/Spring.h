// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QVariantAnimation>

// A damped spring that starts at rest at 0 and comes to rest at 1, given
// the time of one undamped oscillation (response, seconds) and the damping
// fraction (1 is critical: no overshoot).
struct Spring
{
    double response = 0.5;
    double damping = 1.0;

    // Progress at t seconds; 0 before the start.
    double value(double t) const;
    // The time from which the progress stays within epsilon of 1.
    double settleTime(double epsilon = 0.001) const;
};

// Animates a QRectF from its start value to its end value along a spring.
// The animation runs linearly over the settle time and maps its progress
// through the spring, so setCurrentTime() gives the spring's state at that
// time.
class SpringAnimation : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit SpringAnimation(QObject* parent = nullptr);

    // Also sets the duration to the spring's settle time; call while stopped.
    void setSpring(Spring spring);
    Spring spring() const { return m_spring; }

    QRectF currentRect() const { return currentValue().toRectF(); }

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    Spring m_spring;
};
