// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueListModel.h"

#include "filesystem/NativePath.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ThumbnailCache.h"

#include <QFileInfo>
#include <QHash>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QSet>
#include <QTextDocument>

QueueListModel::QueueListModel(CropModel* model, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_rows(rowsOf(model->items()))
{
    connect(m_model, &CropModel::itemsChanged, this, &QueueListModel::update);
    // Every option's change recomputes the active plan; a new background
    // leaves the other items' plans unknown; new profiles come as items.
    connect(m_model, &CropModel::itemsChanged, this, &QueueListModel::flagsMayHaveChanged);
    connect(m_model, &CropModel::activeKeptRectChanged, this, &QueueListModel::flagsMayHaveChanged);
    connect(m_model, &CropModel::backgroundChanged, this, &QueueListModel::flagsMayHaveChanged);
}

int QueueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::DecorationRole:
        return ThumbnailCache::shared().image(row.thumbnail);
    case IdRole:
        return row.id;
    case SavedRole:
        return row.saved;
    // The whole path, folder and all, which the row has no room for, and
    // why the row is flagged below it. Escaped: a tooltip that looks like
    // markup is taken for it.
    case Qt::ToolTipRole: {
        QString text = NativePath::forDisplay(row.path);
        if (const QString flag = shownFlagOf(index.row()); !flag.isEmpty())
            text += QLatin1Char('\n') + flag;
        return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
    }
    // The check mark is only drawn: a screen reader hears the state instead.
    case Qt::AccessibleTextRole:
        return row.saved ? tr("%1, saved").arg(row.name) : row.name;
    case Qt::AccessibleDescriptionRole: {
        const QString saved = row.saved ? tr("Saved") : tr("Not saved");
        const QString flag = shownFlagOf(index.row());
        return flag.isEmpty() ? saved : saved + QStringLiteral(". ") + flag;
    }
    case FlagRole:
        return shownFlagOf(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> QueueListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(SavedRole, "saved");
    names.insert(FlagRole, "flag");
    return names;
}

QModelIndex QueueListModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return index(int(i));
    }
    return {};
}

void QueueListModel::selectActive(QItemSelectionModel* selection) const
{
    const auto id = m_model->activeID();
    const QModelIndex index = id ? indexOf(*id) : QModelIndex();
    if (!index.isValid()) {
        selection->clear();
        return;
    }
    if (selection->currentIndex() != index || !selection->isSelected(index))
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// The model only appends, removes and replaces items in place, so the rows
// that stay keep their order: removing the rows that went and inserting the
// new ones where they stand says everything. Any other change is told as a
// reset.
void QueueListModel::update()
{
    const QScopedValueRollback updating(m_updating, true);
    const QList<CropModel::Item>& items = m_model->items();

    QHash<QUuid, qsizetype> position;
    position.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        position.insert(items[i].id, i);

    if (position.size() != items.size())
        return reset();

    QSet<QUuid> kept;
    qsizetype last = -1;
    for (const Row& row : m_rows) {
        const auto found = position.constFind(row.id);
        if (found == position.cend())
            continue;
        if (*found <= last)
            return reset();
        last = *found;
        kept.insert(row.id);
    }

    // Removals from the end, so the rows still to look at keep their numbers.
    for (qsizetype i = m_rows.size() - 1; i >= 0;) {
        if (kept.contains(m_rows[i].id)) {
            --i;
            continue;
        }
        const qsizetype end = i;
        while (i >= 0 && !kept.contains(m_rows[i].id))
            --i;
        beginRemoveRows(QModelIndex(), int(i + 1), int(end));
        m_rows.remove(i + 1, end - i);
        endRemoveRows();
    }

    // What is left is the kept rows in the model's order: every item not
    // among them is new and goes in at its own position.
    for (qsizetype i = 0; i < items.size();) {
        if (kept.contains(items[i].id)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < items.size() && !kept.contains(items[end].id))
            ++end;
        beginInsertRows(QModelIndex(), int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            m_rows.insert(k, rowOf(items[k]));
        endInsertRows();
        i = end;
    }

    for (qsizetype i = 0; i < items.size(); ++i) {
        const QList<int> roles = changedRoles(m_rows[i], items[i]);
        if (roles.isEmpty())
            continue;
        std::optional<QString> shownFlag = m_rows[i].shownFlag;
        m_rows[i] = rowOf(items[i]);
        m_rows[i].shownFlag = std::move(shownFlag);
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed, roles);
    }
}

void QueueListModel::reset()
{
    beginResetModel();
    m_rows = rowsOf(m_model->items());
    endResetModel();
}

QueueListModel::Row QueueListModel::rowOf(const CropModel::Item& item)
{
    return Row{item.id,        item.path,  NativePath::forDisplay(QFileInfo(item.path).fileName()),
               item.thumbnail, item.saved, std::nullopt};
}

QList<QueueListModel::Row> QueueListModel::rowsOf(const QList<CropModel::Item>& items)
{
    QList<Row> rows;
    rows.reserve(items.size());
    for (const CropModel::Item& item : items)
        rows.append(rowOf(item));
    return rows;
}

// Compared with the item itself, so a change to a long queue makes no new
// rows for the items that stay as they were.
QList<int> QueueListModel::changedRoles(const Row& was, const CropModel::Item& now)
{
    QList<int> roles;
    if (was.path != now.path)
        roles << Qt::DisplayRole << Qt::AccessibleTextRole << Qt::ToolTipRole;
    // A thumbnail made again from a rewritten file is another image.
    if (!(was.thumbnail == now.thumbnail))
        roles << Qt::DecorationRole;
    if (was.saved != now.saved)
        roles << SavedRole << Qt::AccessibleTextRole << Qt::AccessibleDescriptionRole;
    return roles;
}

// Asked of the model when a view wants it, for the rows it shows: a plan
// for every item of a long queue at each slider step would cost more than
// the step. A row is the item at its position once update() has run; until
// then it shows no flag.
QString QueueListModel::flagOf(qsizetype row) const
{
    const QList<CropModel::Item>& items = m_model->items();
    if (row >= items.size() || items[row].id != m_rows[row].id)
        return {};
    const auto flag = m_model->flagOf(items[row]);
    return flag ? Sentences::flagged(*flag) : QString();
}

QString QueueListModel::shownFlagOf(qsizetype row) const
{
    m_rows[row].shownFlag = flagOf(row);
    return *m_rows[row].shownFlag;
}

void QueueListModel::flagsMayHaveChanged()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (!row.shownFlag || flagOf(i) == *row.shownFlag)
            continue;
        row.shownFlag.reset();
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed,
                           {FlagRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
}
