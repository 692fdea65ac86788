// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Spring.h"

#include <optional>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

class CropModel;
class QPainter;
class QPainterPath;

// The active image fitted into the widget on a checkerboard with a soft
// shadow; what trimming removes is dimmed and the artwork rectangle is
// outlined in the accent colour. Each new image reveals its rectangle with a
// spring from the image's edges; tolerance changes glide the outline there
// with a shorter one.
//
// With Pad or Shape set, the fitted view holds the canvas a save writes as
// well: its padding is drawn as it will be written (a checkerboard where it
// is transparent) and its edge dashed.
//
// Its accessible description names the file and its size before and after.
//
// The focus rectangle (where dimming and outline sit) is kept in image
// pixels, so a resize in the middle of an animation keeps it in place.
//
// At actual pixels (the loupe) it shows one image pixel per device pixel
// around one edge of the kept rectangle, with the same dimming and
// outline, painted from the visible tile of the full image alone.
class ImagePreview : public QWidget
{
    Q_OBJECT

public:
    // The model stays owned by the caller and must outlive the view.
    explicit ImagePreview(CropModel* model, QWidget* parent = nullptr);

    static constexpr Spring kRevealSpring{0.55, 0.72};
    static constexpr Spring kFollowSpring{0.4, 0.8};

    // Puts the focus back on the image's edges at once and, on the next turn
    // of the event loop, springs it in to the artwork rectangle.
    void triggerReveal();

    bool isRevealed() const { return m_revealed; }
    // In widget coordinates; empty without an active image.
    QRectF fittedRect() const;
    QRectF focusRect() const;
    // The animation that moves the focus; tests set its time.
    SpringAnimation* focusAnimation() { return &m_animation; }

    // The shadow reaches past the box, which fills the view when the image
    // takes all the room: a parent with room around the view turns this off
    // and paints it under the view with paintShadow(), in the view's
    // coordinates, so it is not cut at the view's edges.
    void setPaintsOwnShadow(bool paints);
    void paintShadow(QPainter& painter);

    // The loupe: on, it opens on PreviewGeometry::loupeStartEdge of the
    // active image; off, the fitted view is back.
    void setActualPixels(bool on);
    bool showsActualPixels() const { return m_actualPixels; }
    // The edge the loupe shows; it stays when another image becomes active.
    void showEdge(Qt::Edge edge);
    Qt::Edge loupeEdge() const { return m_loupeEdge; }
    // The image pixels the loupe shows; empty in the fitted view or without
    // an active image.
    QRect loupeArea() const;

Q_SIGNALS:
    // The shadow is made again (another box, or a settled size): whoever
    // paints it repaints.
    void shadowChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void modelChanged();
    void describe();
    QRectF wholeImage() const;
    QRectF target() const;
    void animateFocus(const QRectF& to, Spring spring);

    // The picture scaled to the box, and the shadow under it: made again
    // for a new image at once, for a new size once the size has settled
    // (until then the stale one is stretched).
    void paintPicture(QPainter& painter, const QRectF& fitted, const QPainterPath& box,
                      const QImage& source);
    void paintShadow(QPainter& painter, const QRectF& fitted);
    void paintLoupeTile(QPainter& painter, const QRectF& placed, const QImage& source);
    void rebuildForSize();
    // The canvas a save writes, in image pixels, where Pad or Shape add to
    // the kept rectangle; none otherwise. The fitted view holds it and the
    // image together.
    std::optional<QRectF> canvasInImage() const;
    // The padding, as a save writes it, over the fitted view, and the
    // canvas's edge.
    void paintPadding(QPainter& painter, const QRectF& placed, const QImage& source);
    // Where the whole image lies in the view: fitted, or at actual pixels
    // with the loupe's area at the view's origin.
    QRectF placedRect() const;

    CropModel* m_model;
    bool m_revealed = false;
    QRectF m_focus; // image pixels
    SpringAnimation m_animation;
    QString m_revealKey;
    std::optional<QRectF> m_keptRect;
    quint64 m_revealGeneration = 0;

    QImage m_picture;
    qint64 m_pictureSource = 0;
    QImage m_shadow;
    QSizeF m_shadowSize;
    bool m_paintsOwnShadow = true;
    // Whether the colour that counts as empty is dark: the removed margins
    // are hatched then, as well as dimmed.
    bool m_darkMargin = false;
    QTimer m_settle;
    bool m_actualPixels = false;
    Qt::Edge m_loupeEdge = Qt::TopEdge;
};
