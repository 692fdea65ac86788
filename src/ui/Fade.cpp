// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fade.h"

#include <QVariantAnimation>

namespace Fade {

void setUp(QVariantAnimation& animation, int ms)
{
    animation.setDuration(ms);
    animation.setEasingCurve(QEasingCurve::InOutQuad);
}

void retarget(QVariantAnimation& animation, double from, double to)
{
    // start() does nothing on an animation that is already running, so without this stop a
    // reversal would carry on along its old course.
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.start();
}

} // namespace Fade
