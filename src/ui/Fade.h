// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QVariantAnimation;

// The window's short eased changes of one number: a fade, a slide, the
// drop zone's hover look.
namespace Fade {

// Ease-in-out over ms.
void setUp(QVariantAnimation& animation, int ms);
// Runs the animation afresh from `from` (where the look stands now, so a
// quick reversal does not jump) to `to`.
void retarget(QVariantAnimation& animation, double from, double to);

} // namespace Fade
