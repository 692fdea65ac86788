// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QVariantAnimation>
#include <QWidget>

class CropModel;
class ImagePreview;
class OpeningView;

// The large middle of the window: hatched stripes behind either the image
// preview (inset 28 on every side) or, without an active image, the drop
// zone, or while an open reads its first file, the opening view. While files are dragged over the
// window and an image is shown, an accent ring is drawn just inside the area.
class PreviewArea : public QWidget
{
    Q_OBJECT

public:
    // The model stays owned by the caller and must outlive the area.
    explicit PreviewArea(CropModel* model, QWidget* parent = nullptr);

    // Takes over dropZone as a child that fills the area while no image is
    // active; a previous drop zone is deleted.
    void setDropZone(QWidget* dropZone);
    QWidget* dropZone() const { return m_dropZone; }

    // Whether a drag carrying files hovers over the window.
    void setTargeted(bool targeted);
    bool isTargeted() const { return m_targeted; }

    ImagePreview* imagePreview() const { return m_preview; }
    OpeningView* openingView() const { return m_opening; }
    // How far the ring has faded in, 0 to 1, and the fade itself.
    qreal ringOpacity() const;
    QVariantAnimation* ringFade() { return &m_ringFade; }
    QWidget* ring() const { return m_ring; }
    // The cross-fade between the drop zone and the image.
    QVariantAnimation* switchFade() { return &m_switchFade; }
    QWidget* switchOverlay() const { return m_switchOverlay; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void activeChanged();
    void layoutChildren();

    CropModel* m_model;
    ImagePreview* m_preview;
    OpeningView* m_opening;
    QWidget* m_dropZone = nullptr;
    QWidget* m_ring;
    QVariantAnimation m_ringFade;
    QWidget* m_switchOverlay;
    QVariantAnimation m_switchFade;
    std::optional<bool> m_shownActive;
    bool m_targeted = false;
};
