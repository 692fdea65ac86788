// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagePreview.h"

#include "CheckerboardBackground.h"
#include "DropShadow.h"
#include "HeaderContent.h"
#include "model/CropModel.h"
#include "PreviewGeometry.h"
#include "ui/Style.h"

#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace {

constexpr qreal kBoxRadius = 10;
constexpr qreal kOutlineWidth = 1.5;
constexpr qreal kDimming = 0.45;
// Black over a dark margin darkens what is nearly black already: such a
// margin is crossed by light lines too, which show on any dark colour.
constexpr int kHatchAlpha = 110;
constexpr int kDarkMarginGrey = 96;
constexpr qreal kShadowOpacity = 0.28;
// How long a size must hold before the picture is scaled for it again.
constexpr int kSettleMs = 150;

// At least one pixel each way, so that a very thin image still yields a picture: 0.3×100.4 at a
// ratio of 1.5 becomes 1×151.
QSize devicePixels(QSizeF size, qreal dpr)
{
    return QSize(std::max(1, int(std::lround(size.width() * dpr))),
                 std::max(1, int(std::lround(size.height() * dpr))));
}

// Moves a coordinate to the nearest device pixel: 10.3 at a ratio of 2 becomes 21 / 2 = 10.5.
qreal snap(qreal value, qreal dpr)
{
    return std::round(value * dpr) / dpr;
}

// What tells the image shown from the last one: another item, or new pixels
// of this one (a save that trimmed it), which are revealed from the start.
QString revealKey(const CropModel& model)
{
    const auto item = model.active();
    const auto id = model.activeID();
    return (id ? id->toString(QUuid::WithoutBraces).toUpper() : QString()) + QStringLiteral("#") +
           QString::number(item ? item->width() : 0) + QStringLiteral("x") +
           QString::number(item ? item->height() : 0);
}

} // namespace

ImagePreview::ImagePreview(CropModel* model, QWidget* parent)
    : QWidget(parent), m_model(model), m_animation(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &ImagePreview::rebuildForSize);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_focus = value.toRectF();
        update();
    });
    connect(m_model, &CropModel::activeIDChanged, this, &ImagePreview::modelChanged);
    connect(m_model, &CropModel::itemsChanged, this, &ImagePreview::modelChanged);
    connect(m_model, &CropModel::activeKeptRectChanged, this, &ImagePreview::modelChanged);
    connect(m_model, &CropModel::activeImageChanged, this, qOverload<>(&QWidget::update));
    m_revealKey = revealKey(*m_model);
    m_keptRect = m_model->activeKeptRect();
    m_focus = wholeImage();
    setAccessibleName(tr("Preview"));
    describe();
}

void ImagePreview::triggerReveal()
{
    m_animation.stop();
    m_revealed = false;
    m_focus = wholeImage();
    update();
    // Later calls in the same turn replace this one.
    const quint64 generation = ++m_revealGeneration;
    // The generation is captured by value, so a later reveal, or a hide, makes this call return
    // without effect. The target is read only when the timer fires, and so includes a rectangle
    // that arrived in between.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_revealGeneration)
            return;
        m_revealed = true;
        animateFocus(target(), kRevealSpring);
    });
}

QRectF ImagePreview::fittedRect() const
{
    const auto item = m_model->active();
    if (!item)
        return {};
    const auto canvas = canvasInImage();
    if (!canvas)
        return PreviewGeometry::fittedRect(item->width(), item->height(), size());
    // The image and the canvas together fitted, the image where it lies
    // in them.
    const QRectF image = wholeImage();
    const QRectF frame = image.united(*canvas);
    const QRectF fitted =
        PreviewGeometry::fittedRect(qint64(frame.width()), qint64(frame.height()), size());
    const qreal scale = fitted.width() / frame.width();
    return {fitted.x() + (image.x() - frame.x()) * scale,
            fitted.y() + (image.y() - frame.y()) * scale, image.width() * scale,
            image.height() * scale};
}

std::optional<QRectF> ImagePreview::canvasInImage() const
{
    const auto plan = m_model->activePlan();
    if (!plan || !plan->pads())
        return std::nullopt;
    return QRectF(QRect(plan->kept.topLeft() - plan->canvas.at, plan->canvas.size));
}

void ImagePreview::paintPadding(QPainter& painter, const QRectF& placed, const QImage& source)
{
    const auto item = m_model->active();
    const auto plan = m_model->activePlan();
    const auto canvas = canvasInImage();
    if (!item || !plan || !canvas)
        return;
    const QRectF canvasView = PreviewGeometry::toView(placed, item->width(), *canvas);
    QPainterPath padding;
    padding.addRect(canvasView);
    QPainterPath kept;
    kept.addRect(PreviewGeometry::toView(placed, item->width(), QRectF(plan->kept)));
    padding = padding.subtracted(kept);
    // As it will be written: transparent, or the background's colour.
    const QRgb colour = CropEngine::padColour(source, plan->canvas.fill);
    if (qAlpha(colour) == 0)
        CheckerboardBackground::paint(painter, padding, canvasView.topLeft());
    else
        painter.fillPath(padding, QColor::fromRgb(colour));
    painter.save();
    painter.setPen(QPen(Style::secondary(palette()), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(canvasView);
    painter.restore();
}

QRectF ImagePreview::focusRect() const
{
    const auto item = m_model->active();
    return item ? PreviewGeometry::toView(placedRect(), item->width(), m_focus) : QRectF();
}

QRectF ImagePreview::placedRect() const
{
    const auto item = m_model->active();
    if (!item)
        return {};
    if (!m_actualPixels)
        return fittedRect();
    const qreal dpr = devicePixelRatioF();
    const QRect area = loupeArea();
    return {-area.x() / dpr, -area.y() / dpr, qreal(item->width()) / dpr,
            qreal(item->height()) / dpr};
}

QRect ImagePreview::loupeArea() const
{
    const auto item = m_model->active();
    if (!m_actualPixels || !item)
        return {};
    // Around the outline as it is drawn, so the view glides with it.
    return PreviewGeometry::loupeArea(QSize(int(item->width()), int(item->height())), m_focus,
                                      m_loupeEdge, devicePixels(size(), devicePixelRatioF()));
}

void ImagePreview::setActualPixels(bool on)
{
    if (on == m_actualPixels)
        return;
    m_actualPixels = on;
    if (const auto item = m_model->active(); on && item)
        m_loupeEdge = PreviewGeometry::loupeStartEdge(
            QSize(int(item->width()), int(item->height())), m_keptRect);
    // The fitted box's shadow is not drawn under the loupe.
    Q_EMIT shadowChanged();
    update();
}

void ImagePreview::showEdge(Qt::Edge edge)
{
    m_loupeEdge = edge;
    update();
}

void ImagePreview::modelChanged()
{
    describe();
    // Kept while the profile for a new background is being made.
    if (const auto empty = m_model->activeBorderColour())
        m_darkMargin = qGray(*empty) < kDarkMarginGrey;
    const QString key = revealKey(*m_model);
    const auto rect = m_model->activeKeptRect();
    if (key != m_revealKey) {
        m_revealKey = key;
        m_keptRect = rect;
        // Another image's box: its shadow is made now, not stretched from
        // the last one's until a resize would settle.
        if (fittedRect().size() != m_shadowSize) {
            m_shadow = {};
            Q_EMIT shadowChanged();
        }
        if (isVisible()) {
            triggerReveal();
        } else {
            m_animation.stop();
            m_revealed = false;
            m_focus = wholeImage();
        }
        return;
    }
    if (rect != m_keptRect) {
        m_keptRect = rect;
        // Before the reveal has begun it will find the new rectangle itself.
        if (m_revealed)
            animateFocus(target(), kFollowSpring);
    }
    update();
}

// What the picture shows, for those who cannot see it: the header's words.
void ImagePreview::describe()
{
    const HeaderContent content = HeaderContent::of(*m_model);
    QString text = content.name;
    if (const auto& sizes = content.dimensions) {
        if (sizes->willTrim)
            text = tr("%1, %2, trimmed to %3").arg(content.name, sizes->untrimmed, sizes->trimmed);
        else if (sizes->refused)
            text = tr("%1, %2, %3").arg(content.name, sizes->untrimmed, sizes->trimmed);
        else
            text = tr("%1, %2, nothing to trim").arg(content.name, sizes->untrimmed);
        text += sizes->frames;
    }
    // Each change is news to a screen reader; a slider step that keeps the
    // size is none.
    if (text != accessibleDescription())
        setAccessibleDescription(text);
}

QRectF ImagePreview::wholeImage() const
{
    const auto item = m_model->active();
    return item ? QRectF(0, 0, qreal(item->width()), qreal(item->height())) : QRectF();
}

QRectF ImagePreview::target() const
{
    return m_keptRect.value_or(wholeImage());
}

void ImagePreview::animateFocus(const QRectF& to, Spring spring)
{
    m_animation.stop();
    m_animation.setSpring(spring);
    // Starting from the current focus, even halfway through a movement, avoids a jump.
    m_animation.setStartValue(m_focus);
    m_animation.setEndValue(to);
    m_animation.start();
}

void ImagePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; they
    // do not replay the reveal.
    if (!event->spontaneous())
        triggerReveal();
}

void ImagePreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        // Hidden when the queue empties: the next image starts afresh.
        m_animation.stop();
        m_revealed = false;
        // Cancels a reveal that is still waiting for its zero timer.
        ++m_revealGeneration;
        m_picture = {};
        m_pictureSource = 0;
        m_shadow = {};
    }
}

void ImagePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Scale again once the user has stopped resizing.
    if (!m_picture.isNull() || !m_shadow.isNull())
        m_settle.start();
}

void ImagePreview::paintEvent(QPaintEvent*)
{
    const auto item = m_model->active();
    if (!item)
        return;
    // The whole image in view coordinates: fitted, or at actual pixels
    // reaching far past the view.
    const QRectF placed = placedRect();
    if (placed.isEmpty())
        return;
    const QRectF focus = PreviewGeometry::toView(placed, item->width(), m_focus);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    if (m_actualPixels) {
        box.addRect(placed.intersected(QRectF(rect())));
    } else {
        if (m_paintsOwnShadow)
            paintShadow(painter, placed);
        box.addRoundedRect(placed, kBoxRadius, kBoxRadius);
    }
    const QImage source = m_model->activeImage();
    if (source.isNull() || source.hasAlphaChannel())
        CheckerboardBackground::paint(painter, box, placed.topLeft());
    if (!source.isNull()) {
        if (m_actualPixels)
            paintLoupeTile(painter, placed, source);
        else
            paintPicture(painter, placed, box, source);
    }

    if (focus != placed) {
        QPainterPath hole;
        hole.addRect(focus);
        const QPainterPath removed = box.subtracted(hole);
        painter.fillPath(removed, QColor::fromRgbF(0, 0, 0, kDimming));
        if (m_darkMargin)
            painter.fillPath(removed, QBrush(QColor(255, 255, 255, kHatchAlpha), Qt::BDiagPattern));
    }

    if (!m_actualPixels)
        paintPadding(painter, placed, source);

    // At actual pixels the outline lies just outside the kept rectangle, over
    // the dimming, so that it hides none of the kept pixels the loupe is for.
    const qreal radius = m_model->willTrim() || m_actualPixels ? 0 : kBoxRadius;
    const QRectF ringOuter = m_actualPixels ? focus.adjusted(-kOutlineWidth, -kOutlineWidth,
                                                             kOutlineWidth, kOutlineWidth)
                                            : focus;
    QPainterPath outer;
    outer.addRoundedRect(ringOuter, radius, radius);
    QPainterPath ring = outer.intersected(box);
    const QRectF inside =
        ringOuter.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth);
    if (inside.isValid()) {
        QPainterPath inner;
        const qreal innerRadius = std::max<qreal>(radius - kOutlineWidth, 0);
        inner.addRoundedRect(inside, innerRadius, innerRadius);
        ring = ring.subtracted(inner);
    }
    painter.fillPath(ring, Style::accent(palette()));
}

// Only the tile in view is read: the full image is drawn from its source
// rectangle one pixel to one device pixel, with nothing scaled or copied.
// While only the thumbnail is held, its matching part is stretched instead.
void ImagePreview::paintLoupeTile(QPainter& painter, const QRectF& placed, const QImage& source)
{
    const auto item = m_model->active();
    const QRect tile =
        loupeArea().intersected(QRect(0, 0, int(item->width()), int(item->height())));
    if (tile.isEmpty())
        return;
    const QRectF target = PreviewGeometry::toView(placed, item->width(), QRectF(tile));
    const qreal k = qreal(source.width()) / qreal(item->width());
    const QRectF from(tile.x() * k, tile.y() * k, tile.width() * k, tile.height() * k);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, source.width() != item->width());
    painter.drawImage(target, source, from);
    painter.restore();
}

void ImagePreview::paintPicture(QPainter& painter, const QRectF& fitted, const QPainterPath& box,
                                const QImage& source)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = devicePixels(fitted.size(), dpr);
    // Another image is scaled at once, since the old picture would be wrong; for another size the
    // old one is stretched until the timer settles.
    if (m_picture.isNull() || m_pictureSource != source.cacheKey()) {
        const QImage::Format format =
            source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        m_picture = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(format);
        m_pictureSource = source.cacheKey();
    } else if (m_picture.size() != pixels && !m_settle.isActive()) {
        // Catches a change of size in device pixels that came without a resizeEvent(), such as a
        // new pixel ratio. An active timer is left alone, or the repaints of an animation would
        // keep putting it off.
        m_settle.start();
    }

    // One picture pixel per device pixel unless the size is settling.
    const QPointF origin(snap(fitted.x(), dpr), snap(fitted.y(), dpr));
    QBrush brush(m_picture);
    // Maps picture pixels to view units: a picture 800 wide shown at 400 on a display of ratio 2
    // is scaled by 0.5.
    brush.setTransform(
        QTransform::fromTranslate(origin.x(), origin.y())
            .scale(fitted.width() / m_picture.width(), fitted.height() / m_picture.height()));
    painter.save();
    // Smoothing is for the stretched picture only; at the exact size it could blur the pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_picture.size() != pixels);
    painter.fillPath(box, brush);
    painter.restore();
}

void ImagePreview::setPaintsOwnShadow(bool paints)
{
    m_paintsOwnShadow = paints;
    update();
}

void ImagePreview::paintShadow(QPainter& painter)
{
    if (m_actualPixels)
        return;
    const QRectF fitted = fittedRect();
    if (!fitted.isEmpty())
        paintShadow(painter, fitted);
}

void ImagePreview::paintShadow(QPainter& painter, const QRectF& fitted)
{
    const qreal dpr = devicePixelRatioF();
    if (m_shadow.isNull() || m_shadow.devicePixelRatio() != dpr) {
        m_shadow = DropShadow::render(fitted.size(), kBoxRadius, PreviewGeometry::kShadowBlur,
                                      QColor::fromRgbF(0, 0, 0, kShadowOpacity), dpr);
        m_shadowSize = fitted.size();
    } else if (m_shadowSize != fitted.size() && !m_settle.isActive()) {
        m_settle.start();
    }
    const QRectF target = PreviewGeometry::shadowRect(fitted);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_shadowSize != fitted.size());
    painter.drawImage(target, m_shadow);
    painter.restore();
}

void ImagePreview::rebuildForSize()
{
    const QRectF fitted = fittedRect();
    if (fitted.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    if (m_shadowSize != fitted.size()) {
        m_shadow = {};
        Q_EMIT shadowChanged();
    }
    if (!m_picture.isNull() && m_picture.size() != devicePixels(fitted.size(), dpr))
        m_picture = {};
    update();
}
