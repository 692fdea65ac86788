// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CropModel.h"

#include <optional>
#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

class QItemSelectionModel;

// The queue as rows for a list view. It follows CropModel::itemsChanged
// with the row insertions, removals and changes that took place, never a
// reset for those, so a view keeps its selection and scroll position while
// images are added or removed. Each row holds a copy of what it shows, so
// a view reading between the model's change and ours sees a consistent list.
class QueueListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid
        SavedRole,                 // bool
        FlagRole,                  // QString: why saving it looks wrong; empty when not
    };

    // The model is not owned and must outlive this one.
    explicit QueueListModel(CropModel* model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the file name; decoration: the thumbnail (QImage), unpacked
    // once and kept (ThumbnailCache) while it is shown; tooltip:
    // the full path, as rich text, and why the image is flagged, when it is;
    // the accessible text and description say whether the image is saved,
    // and the description why it is flagged.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the item with id; invalid when none holds it.
    QModelIndex indexOf(const QUuid& id) const;
    // Makes the active item's row the current and only selected one of a
    // view's selection over these rows; clears it without an active item.
    void selectActive(QItemSelectionModel* selection) const;
    // True while the rows are brought in line with the model: the changes a
    // view makes to its own selection then are not the user's.
    bool isUpdating() const { return m_updating; }

private:
    struct Row
    {
        QUuid id;
        QString path;
        QString name;
        PackedThumbnail thumbnail;
        bool saved = false;
        // The flag last handed to a view, so that only a change to what a
        // view has read is told; none before it was read.
        mutable std::optional<QString> shownFlag;
    };

    static Row rowOf(const CropModel::Item& item);
    static QList<Row> rowsOf(const QList<CropModel::Item>& items);
    static QList<int> changedRoles(const Row& was, const CropModel::Item& now);
    QString flagOf(qsizetype row) const;
    QString shownFlagOf(qsizetype row) const;
    void flagsMayHaveChanged();

    void update();
    void reset();

    CropModel* m_model;
    QList<Row> m_rows;
    bool m_updating = false;
};
