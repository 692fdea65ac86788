// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QWidget>

// A strip along a panel's trailing edge that the pointer drags to make the
// panel wider or narrower: it shows the resize cursor and reports how far
// it was dragged since the press. It paints nothing; the divider beside it
// is what the user sees.
class ResizeEdge : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kThickness = 5;

    explicit ResizeEdge(QWidget* parent = nullptr);

Q_SIGNALS:
    void pressed();
    // The pointer's horizontal distance from where it was pressed.
    void dragged(int distance);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<int> m_pressedAt;
};
