// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewArea.h"

#include "DiagonalStripes.h"
#include "Fade.h"
#include "ImagePreview.h"
#include "model/CropModel.h"
#include "OpeningView.h"
#include "PreviewGeometry.h"
#include "ui/Style.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kRingInset = 6;
constexpr qreal kRingWidth = 3;
constexpr qreal kRingRadius = 10;
constexpr int kFadeMs = 120;
constexpr int kSwitchMs = 180;

// The drop ring over the preview; it never takes the mouse.
class DropRing : public QWidget
{
public:
    // Only the address of the animation is kept here. PreviewArea creates the ring before its
    // m_ringFade member is constructed, so this constructor must not read from it.
    DropRing(const QVariantAnimation* fade, QWidget* parent) : QWidget(parent), m_fade(fade)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal opacity = m_fade->currentValue().toReal();
        if (opacity <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        // Stroked inside its edge: the path runs half the width in.
        const qreal half = kRingWidth / 2;
        // With a width of 3 the path lies 7.5 inside the edge and the stroke covers 6 to 9. The
        // path's radius of 8.5 gives the outer edge its radius of 10.
        const QRectF ring = QRectF(rect()).adjusted(kRingInset + half, kRingInset + half,
                                                    -kRingInset - half, -kRingInset - half);
        painter.setPen(
            QPen(Style::accent(palette()), kRingWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, kRingRadius - half, kRingRadius - half);
    }

private:
    const QVariantAnimation* m_fade;
};

// What the area showed before the image came or went, fading out over the
// new view: one picture taken at the switch, nothing redrawn behind it.
class SwitchFade : public QWidget
{
public:
    SwitchFade(const QVariantAnimation* fade, QWidget* parent) : QWidget(parent), m_fade(fade)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Raised on every start, since the ring or a newly set drop zone may have come to lie above it
    // in the meantime.
    void start(QPixmap before)
    {
        m_before = std::move(before);
        show();
        raise();
    }

    void finish()
    {
        hide();
        // The picture is as large as the whole area, so it is let go as soon as the fade is over.
        m_before = QPixmap();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_fade->currentValue().toReal());
        painter.drawPixmap(0, 0, m_before);
    }

private:
    const QVariantAnimation* m_fade;
    QPixmap m_before;
};

} // namespace

PreviewArea::PreviewArea(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_preview(new ImagePreview(model, this)),
      m_opening(new OpeningView(model, this)), m_ring(new DropRing(&m_ringFade, this)),
      m_switchOverlay(new SwitchFade(&m_switchFade, this))
{
    // The shadow falls into the padding around the preview, so it is
    // painted here, under the preview.
    m_preview->setPaintsOwnShadow(false);
    connect(m_preview, &ImagePreview::shadowChanged, this, qOverload<>(&QWidget::update));
    Fade::setUp(m_switchFade, kSwitchMs);
    m_switchFade.setStartValue(1.0);
    m_switchFade.setEndValue(0.0);
    connect(&m_switchFade, &QVariantAnimation::valueChanged, m_switchOverlay,
            qOverload<>(&QWidget::update));
    connect(&m_switchFade, &QVariantAnimation::finished, this,
            [this] { static_cast<SwitchFade*>(m_switchOverlay)->finish(); });
    Fade::setUp(m_ringFade, kFadeMs);
    m_ringFade.setStartValue(0.0);
    m_ringFade.setEndValue(0.0);
    connect(&m_ringFade, &QVariantAnimation::valueChanged, m_ring, qOverload<>(&QWidget::update));
    connect(m_model, &CropModel::activeIDChanged, this, &PreviewArea::activeChanged);
    connect(m_model, &CropModel::itemsChanged, this, &PreviewArea::activeChanged);
    connect(m_model, &CropModel::openProgressChanged, this, &PreviewArea::activeChanged);
    activeChanged();
}

void PreviewArea::setDropZone(QWidget* dropZone)
{
    // Without this check, setting the current zone again would delete it and then go on using it.
    if (dropZone == m_dropZone)
        return;
    delete m_dropZone;
    m_dropZone = dropZone;
    if (m_dropZone) {
        // A child that gets a new parent is hidden and lands on top of its siblings. So the ring
        // is raised again here, and activeChanged() below shows the zone if no image is active.
        m_dropZone->setParent(this);
        m_ring->raise();
    }
    layoutChildren();
    activeChanged();
}

void PreviewArea::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    // The current value is passed as the start, so a drag that leaves at 0.4 fades out from there
    // instead of jumping to 1 first.
    Fade::retarget(m_ringFade, m_ringFade.currentValue().toReal(), targeted ? 1.0 : 0.0);
}

qreal PreviewArea::ringOpacity() const
{
    // The fade follows drags even without an image, but the ring widget is hidden then, so 0 is
    // reported.
    return m_model->active() ? m_ringFade.currentValue().toReal() : 0.0;
}

void PreviewArea::activeChanged()
{
    const bool active = m_model->active().has_value();
    // The drop zone and the image take each other's place with a short
    // cross-fade, once the window is on screen.
    if (m_shownActive && *m_shownActive != active && isVisible() && !size().isEmpty()) {
        m_switchFade.stop();
        static_cast<SwitchFade*>(m_switchOverlay)->start(grab());
        m_switchFade.start();
    }
    m_shownActive = active;
    // The shadow in the padding comes, goes or changes with the image.
    update();
    m_preview->setVisible(active);
    m_ring->setVisible(active);
    // The first file of an open may take a while; until it is read the
    // area says so instead of inviting a drop.
    const bool opening = !active && m_model->openProgress();
    m_opening->setVisible(opening);
    if (m_dropZone)
        m_dropZone->setVisible(!active && !opening);
}

void PreviewArea::layoutChildren()
{
    m_preview->setGeometry(PreviewGeometry::previewRect(size()).toRect());
    m_opening->setGeometry(rect());
    m_ring->setGeometry(rect());
    m_switchOverlay->setGeometry(rect());
    if (m_dropZone)
        m_dropZone->setGeometry(rect());
}

void PreviewArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void PreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DiagonalStripes::paint(painter, rect(), palette());
    if (m_preview->isVisible()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(m_preview->pos());
        m_preview->paintShadow(painter);
    }
}
