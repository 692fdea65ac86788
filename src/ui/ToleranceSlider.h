// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

// The tolerance slider: it runs in tenths for smooth dragging, but tells
// screen readers the tolerance itself, 0 to 100.
class ToleranceSlider : public QSlider
{
    Q_OBJECT

public:
    // Tenths of the 0…100 tolerance.
    static constexpr int kSteps = 1000;

    explicit ToleranceSlider(QWidget* parent = nullptr);

    static double toleranceOf(int value) { return value * 100.0 / kSteps; }
    static int valueOf(double tolerance);
};
