// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "trim/TrimPlan.h"

#include <optional>
#include <QRectF>
#include <QStyledItemDelegate>

class CropModel;

// Paints a tile of the queue grid: the thumbnail, the kept rectangle
// outlined on it with the removed margins dimmed, the kept size below, the
// saved mark in one top corner and the warning of a trim that looks wrong in
// the other. The plan is the model's (CropModel::planOf):
// where the model does not know it yet, the tile shows the image's own size,
// dimmed, and no outline. Reads QueueListModel's roles; allocates nothing the
// size of an image while painting (the thumbnails' scaled copies are kept).
class QueueGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Where a tile's parts go inside its rect.
    struct Layout
    {
        QRectF highlight;
        QRectF thumbnail; // the square frame
        QRectF size;      // the line with the kept size
        QRectF mark;      // the saved mark
        QRectF flag;      // the warning, when the trim looks wrong
    };

    static constexpr int kThumbnailSide = 128; // the thumbnails' own size
    static constexpr int kTileWidth = kThumbnailSide + 16;
    static constexpr int kTileHeight = kThumbnailSide + 38;

    // The model is not owned and must outlive the delegate.
    explicit QueueGridDelegate(const CropModel* model, QObject* parent = nullptr);

    static Layout layout(const QRectF& tile);
    // Where kept, a rectangle of an image of imageSize, lies on the
    // thumbnail drawn at target.
    static QRectF keptOnThumbnail(const QRect& kept, const QSizeF& imageSize, const QRectF& target);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The plan and size of the item the row shows, once the list has caught
    // up with the model; none before.
    struct Known
    {
        QSizeF imageSize;
        std::optional<TrimPlan::Plan> plan;
    };
    std::optional<Known> knownOf(const QModelIndex& index) const;

    const CropModel* m_model;
};
