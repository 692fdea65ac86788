// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A one-pixel rule between the window's parts, in the palette's separator
// colour: a horizontal one spans its row, a vertical one its column.
class Divider : public QWidget
{
public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
