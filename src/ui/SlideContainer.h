// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QVariantAnimation;

// Shows or hides one child by sliding its size along one direction, so the
// rest of the layout moves with it instead of jumping: the header and the
// drawer come and go this way. The child keeps its full size and is cut off
// by the container while it slides.
class SlideContainer : public QWidget
{
    Q_OBJECT

public:
    SlideContainer(Qt::Orientation orientation, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Slides in or out over the given time; 0 jumps there at once.
    void setShown(bool shown, int durationMs);
    bool isShown() const { return m_shown; }
    // 0 hidden, 1 fully shown; between while sliding.
    qreal fraction() const { return m_fraction; }
    QVariantAnimation* animation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFraction(qreal fraction);
    // The content's full size: its size hint, or for a column its height
    // at this width.
    QSize natural() const;
    QSize scaled(QSize size) const;
    void placeContent();

    Qt::Orientation m_orientation;
    QWidget* m_content;
    QVariantAnimation* m_animation;
    bool m_shown = false;
    qreal m_fraction = 0.0;
};
