// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A panel filled with the bar colour (Style::bar), slightly off the window
// colour in light and dark palettes alike: the base of the header, the
// controls and the queue drawer. It repaints when the palette changes and
// calls applyLook() then, for the colours a subclass sets on its children.
class BarPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BarPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Recolours the children from the palette; nothing to do by default.
    virtual void applyLook() {}
};
