// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class CropModel;
class QPushButton;
class QVariantAnimation;

// The empty window's invitation: a picture, a title, a sentence and a
// "Choose Images…" button inside a dashed rounded frame. A click anywhere on
// it, its margin included, shows the open dialog, as the button does. While
// a drag with files hovers over the window the frame takes the accent colour
// and grows a little (setTargeted). Children, for tests: "chooseImages" and
// "targetedAnimation".
class DropZone : public QWidget
{
    Q_OBJECT

public:
    explicit DropZone(CropModel* model, QWidget* parent = nullptr);

    bool isTargeted() const { return m_targeted; }
    // Eases the look towards the targeted or the idle one.
    void setTargeted(bool targeted);
    // 0 for the idle look, 1 for the targeted one, between while it changes.
    qreal targetedAmount() const { return m_amount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Layout
    {
        QRectF frame;
        QRectF symbol;
        QRectF title;
        QRectF sentence;
        QRectF button;
    };
    Layout layoutFor(const QRectF& area) const;
    static qreal sentenceHeight(qreal textWidth);
    // From the symbol's top to the button's bottom, around a sentence that
    // high.
    qreal contentHeight(qreal sentenceHeight) const;
    void placeButton();

    CropModel* m_model;
    QPushButton* m_button;
    QVariantAnimation* m_animation;
    bool m_targeted = false;
    bool m_pressed = false;
    qreal m_amount = 0;
};
