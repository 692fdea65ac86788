// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Evaluates a damped spring in closed form and moves a rectangle along it. setSpring turns the
// settle time into the animation's duration; interpolated turns progress back into seconds and
// asks value how far to go. Both rely on the same spring, so its parameters and the duration must
// change together. This limit, in seconds, gives a spring that settles very slowly or never a
// finite duration.
constexpr double kMaxSettle = 10.0;

} // namespace

double Spring::value(double t) const
{
    // A response of zero or less means a jump to 1 right after the start, and keeps the division
    // below from meeting zero.
    if (t <= 0 || response <= 0)
        return t <= 0 ? 0.0 : 1.0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 0.0);
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) *
                       (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
    }
    // Critical damping needs its own formula: omegaD above and r2 - r1 below would both be zero
    // here and are divisors.
    if (zeta == 1)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    // Overdamped: the sum of two decaying exponentials.
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double Spring::settleTime(double epsilon) const
{
    if (response <= 0 || epsilon <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 0.0);
    if (zeta == 0)
        return kMaxSettle;
    if (zeta < 1) {
        // Past the envelope's crossing the oscillation can no longer leave
        // the band: |x - 1| <= e^(-zeta omega t) / sqrt(1 - zeta^2).
        const double t = std::log(1 / (epsilon * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
        // With response 0.5, damping 0.5 and epsilon 0.001 this gives about 1.12 s. An epsilon
        // above 1 can make the logarithm negative, hence the lower bound.
        return std::min(std::max(t, 0.0), kMaxSettle);
    }
    // Without overshoot the approach is monotonic: step until inside.
    constexpr double kStep = 0.001;
    double t = 0;
    // The default spring, response 0.5 and damping 1, leaves the loop at about 0.735 s.
    while (t < kMaxSettle && 1 - value(t) > epsilon)
        t += kStep;
    return t;
}

SpringAnimation::SpringAnimation(QObject* parent) : QVariantAnimation(parent)
{
    setSpring(m_spring);
}

void SpringAnimation::setSpring(Spring spring)
{
    m_spring = spring;
    // Rounded up to whole milliseconds so the run is not shorter than the settle time, and at
    // least 1 when that time is 0.
    setDuration(std::max(1, int(std::ceil(spring.settleTime() * 1000))));
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to,
                                       qreal progress) const
{
    const QRectF a = from.toRectF();
    const QRectF b = to.toRectF();
    // The last frame uses exactly 1, as the spring itself is then still up to epsilon away. Below
    // critical damping x can pass 1, and the rectangle overshoots its end.
    const double x = progress >= 1 ? 1.0 : m_spring.value(progress * duration() / 1000.0);
    return QRectF(a.x() + (b.x() - a.x()) * x, a.y() + (b.y() - a.y()) * x,
                  a.width() + (b.width() - a.width()) * x,
                  a.height() + (b.height() - a.height()) * x);
}
