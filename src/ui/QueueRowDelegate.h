// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStyledItemDelegate>

class QFontMetricsF;
class QImage;
class QPainter;
class QPalette;

// Paints a queue row: the thumbnail letterboxed in a faint rounded square,
// the file name on one line shortened in the middle (see elidedName), an
// orange warning when saving it looks wrong (the reason is in the row's tool
// tip) and a green check mark once the image is saved; the selected row gets
// a rounded accent tint, as
// in a sidebar, and the focused row an accent ring. Reads QueueListModel's
// roles.
class QueueRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Where a row's parts go inside its rect.
    struct Layout
    {
        QRectF highlight;
        QRectF thumbnail; // the 34 × 34 frame
        QRectF name;      // the room the name may take
        QRectF mark;      // the check mark, when saved
        QRectF flag;      // the warning, when flagged
    };

    static constexpr int kRowHeight = 38;

    using QStyledItemDelegate::QStyledItemDelegate;

    static Layout layout(const QRectF& row, bool saved, bool flagged = false);
    // An image of size scaled to fit frame with its aspect kept, centred.
    static QRectF fitted(const QSizeF& size, const QRectF& frame);
    // The name as it fits width: cut in the middle, more of its end kept
    // than of its start.
    static QString elidedName(const QString& name, const QFontMetricsF& metrics, qreal width);

    // What the queue grid paints alike: the selected item's tint and the
    // focused one's ring in highlight, the thumbnail letterboxed in its
    // rounded frame, and the saved mark.
    static void paintHighlight(QPainter& painter, const QRectF& highlight, qreal radius,
                               const QStyleOptionViewItem& option);
    static void paintThumbnail(QPainter& painter, const QRectF& frame, const QImage& image,
                               const QPalette& palette);
    static void paintSavedMark(QPainter& painter, const QRectF& rect, const QPalette& palette);
    // The warning beside an item whose trim looks wrong.
    static void paintFlag(QPainter& painter, const QRectF& rect, const QPalette& palette);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
