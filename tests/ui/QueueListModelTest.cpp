// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueListModel.h"

#include "QueueFixture.h"
#include "TestRunner.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

// Checks the rows that list views read against the CropModel beneath them: what each role returns,
// and which signals a change sends. A test writes and opens files through QueueFixture, puts a
// QueueListModel over the model, changes the model, and then compares ids, roles and signal
// counts. The ids are read through the rows here and from the items in QueueFixture::ids, so
// comparing the two lists checks number and order at once. WatchedRows records from the moment it
// is built, so the tests that use it open their first files before that, and their counts cover
// only later steps.
QList<QUuid> rowIds(const QueueListModel& rows)
{
    QList<QUuid> ids;
    for (int row = 0; row < rows.rowCount(); ++row)
        ids << rows.index(row).data(QueueListModel::IdRole).toUuid();
    return ids;
}

// The rows over a model, checked by Qt's model tester, with every signal
// that tells a view of changes recorded.
struct WatchedRows
{
    explicit WatchedRows(CropModel* model) : rows(model) {}

    // Has to stay the first member: members are built in the order they are declared, and the
    // tester and the spies connect to this one.
    QueueListModel rows;
    // Checks the model's consistency whenever it signals a change, and in this mode a breach fails
    // the running test.
    QAbstractItemModelTester tester{&rows, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy inserted{&rows, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&rows, &QAbstractItemModel::rowsRemoved};
    QSignalSpy changed{&rows, &QAbstractItemModel::dataChanged};
    QSignalSpy layout{&rows, &QAbstractItemModel::layoutChanged};
    QSignalSpy reset{&rows, &QAbstractItemModel::modelReset};
};

} // namespace

class QueueListModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsShowTheItems()
    {
        QueueFixture queue;
        QVERIFY(queue.open(2, QStringLiteral("beach")));
        QueueListModel rows(&queue.model);
        QCOMPARE(rowIds(rows), queue.ids());
        const QModelIndex first = rows.index(0);
        QCOMPARE(first.data(Qt::DisplayRole).toString(), QStringLiteral("beach1.png"));
        QCOMPARE(first.data(QueueListModel::SavedRole).toBool(), false);
        // The item's thumbnail, unpacked once: a repaint is handed the same image.
        const QImage thumbnail = first.data(Qt::DecorationRole).value<QImage>();
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(thumbnail, queue.model.items().first().thumbnail.unpack());
        // Two equal images unpacked separately would still have different cache keys. Equal keys
        // mean that both calls returned the same shared pixels, which the comparison above cannot
        // tell.
        QCOMPARE(first.data(Qt::DecorationRole).value<QImage>().cacheKey(), thumbnail.cacheKey());
    }

    // The row's tooltip gives the folder too, in full, and a name that looks
    // like markup as it is.
    void tooltipGivesTheFullPath()
    {
        QueueFixture queue;
        const QString plain = queue.write(QStringLiteral("beach.png"));
        const QString markup = queue.write(QStringLiteral("<b>x</b>.png"));
        QVERIFY(ModelFixtures::open(queue.model, {plain, markup}));
        QueueListModel rows(&queue.model);
        // Reads the tooltip as rich text, the way it is displayed: tags left unescaped would
        // vanish from the plain text, while escaped ones come back as typed.
        QTextDocument shown;
        shown.setHtml(rows.index(0).data(Qt::ToolTipRole).toString());
        QCOMPARE(shown.toPlainText(), plain);
        shown.setHtml(rows.index(1).data(Qt::ToolTipRole).toString());
        QCOMPARE(shown.toPlainText(), markup);
    }

    void appendInsertsOnlyTheNewRows()
    {
        QueueFixture queue;
        QVERIFY(queue.open(2));
        WatchedRows watched(&queue.model);
        const QueueListModel& rows = watched.rows;

        // The prefix differs from that of the first call, because numbering starts at 1 again and
        // the same names would write over the first two files.
        QVERIFY(queue.open(3, QStringLiteral("more")));
        // The rows come as the files are read, each batch after the last.
        int next = 2;
        // Rows 2 to 4 may come in one signal, or for instance as 2 to 2 and then 3 to 4. Arguments
        // 1 and 2 are the first and last row of a batch, so each has to start where the one before
        // ended, and next finishes at 5 either way.
        for (const QList<QVariant>& insertion : watched.inserted) {
            QCOMPARE(insertion.at(1).toInt(), next);
            next = insertion.at(2).toInt() + 1;
        }
        QCOMPARE(next, 5);
        QCOMPARE(watched.removed.size(), 0);
        QCOMPARE(watched.reset.size(), 0);
        QCOMPARE(rowIds(rows), queue.ids());
        // Counting from 1 after two older rows, the third new file is at row 4.
        QCOMPARE(rows.index(4).data().toString(), QStringLiteral("more3.png"));
    }

    void removalRemovesOneRow_data()
    {
        // Both ends and the middle of five rows, the places where a range that is off by one would
        // show.
        QTest::addColumn<int>("position");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 2;
        QTest::newRow("last") << 4;
    }

    void removalRemovesOneRow()
    {
        QFETCH(int, position);
        QueueFixture queue;
        QVERIFY(queue.open(5));
        WatchedRows watched(&queue.model);
        const QueueListModel& rows = watched.rows;

        queue.model.remove(queue.ids().at(position));
        QCOMPARE(watched.removed.size(), 1);
        // First and last row of the signal are both the position, so the range is one row long.
        QCOMPARE(watched.removed.first().at(1).toInt(), position);
        QCOMPARE(watched.removed.first().at(2).toInt(), position);
        QCOMPARE(watched.inserted.size(), 0);
        QCOMPARE(watched.reset.size(), 0);
        QCOMPARE(rowIds(rows), queue.ids());
    }

    // A save marks the row saved and gives it the thumbnail of the file as
    // written; nothing else changes.
    void saveChangesTheSavedRow()
    {
        QueueFixture queue;
        QVERIFY(queue.open(3));
        WatchedRows watched(&queue.model);
        const QueueListModel& rows = watched.rows;

        QVERIFY(ModelFixtures::saveOverOriginal(queue.model));
        QVERIFY(queue.model.items().first().saved);
        // The mark and the thumbnail are told in a single signal, so a view has one update to
        // handle for each save.
        QCOMPARE(watched.changed.size(), 1);
        QCOMPARE(watched.changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(watched.changed.first().at(1).toModelIndex().row(), 0);
        // An empty list of roles would mean that anything may have changed. It would fail the two
        // checks that follow, so the model has to name what it changed.
        const auto roles = watched.changed.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(QueueListModel::SavedRole));
        QVERIFY(roles.contains(Qt::DecorationRole));
        QVERIFY(!roles.contains(Qt::DisplayRole));
        QCOMPARE(rows.index(0).data(QueueListModel::SavedRole).toBool(), true);
        // The row has to drop the thumbnail it unpacked before the save, or it would go on showing
        // the untrimmed image.
        QCOMPARE(rows.index(0).data(Qt::DecorationRole).value<QImage>(),
                 queue.model.items().first().thumbnail.unpack());
        QCOMPARE(rows.index(1).data(QueueListModel::SavedRole).toBool(), false);
        QCOMPARE(watched.layout.size(), 0);
        QCOMPARE(watched.reset.size(), 0);
    }

    // The check mark is only painted; a screen reader reading the list hears
    // the state in each row's text, and again once a save changes it.
    void screenReadersHearWhetherSaved()
    {
        QueueFixture queue;
        QVERIFY(queue.open(2, QStringLiteral("beach")));
        WatchedRows watched(&queue.model);
        QListView view;
        view.setModel(&watched.rows);
        // Qt's own interface for item views takes a cell's name and description from the model's
        // accessible roles, so this reads what a screen reader is given.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QCOMPARE(list->childCount(), 2);
        const auto cellText = [&](int row, QAccessible::Text text) {
            QAccessibleInterface* cell = list->child(row);
            // Text that no row has, so a missing cell fails the comparison with a readable message
            // and no null pointer is followed.
            return cell ? cell->text(text) : QStringLiteral("(no cell)");
        };
        QCOMPARE(cellText(0, QAccessible::Name), QStringLiteral("beach1.png"));
        QCOMPARE(cellText(0, QAccessible::Description), QStringLiteral("Not saved"));

        QVERIFY(ModelFixtures::saveOverOriginal(queue.model));
        QCOMPARE(cellText(0, QAccessible::Name), QStringLiteral("beach1.png, saved"));
        QCOMPARE(cellText(0, QAccessible::Description), QStringLiteral("Saved"));
        QCOMPARE(cellText(1, QAccessible::Name), QStringLiteral("beach2.png"));
        // Name and description change in the same single signal as the saved state.
        QCOMPARE(watched.changed.size(), 1);
        const auto roles = watched.changed.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(Qt::AccessibleTextRole));
        QVERIFY(roles.contains(Qt::AccessibleDescriptionRole));
    }

    // A flag is told where it changes, for the row it changes in: a step
    // that leaves every flag as it was tells nothing.
    void flagsFollowTheOptions()
    {
        QueueFixture queue;
        // Of 100 × 100 = 10 000 pixels the art keeps 14 × 50 = 700, or 7 %, hence the 93 % in the
        // text below. The plain 40 × 30 image keeps 704 of 1200 pixels, more than half, and is not
        // flagged.
        const QString narrow =
            queue.write(QStringLiteral("narrow.png"), {100, 100}, {9, 9, 14, 50});
        QVERIFY(
            ModelFixtures::open(queue.model, {queue.write(QStringLiteral("plain.png")), narrow}));
        WatchedRows watched(&queue.model);
        const QueueListModel& rows = watched.rows;
        const QString why = QStringLiteral("Trims away 93 % of the image");
        // The unflagged row returns an empty string; the tooltip and the description leave the
        // warning out or add it by the same state.
        QCOMPARE(rows.index(0).data(QueueListModel::FlagRole).toString(), QString());
        const auto toolTip = [&](int row) {
            return rows.index(row).data(Qt::ToolTipRole).toString();
        };
        QVERIFY(!toolTip(0).contains(QStringLiteral("Trims")));
        QCOMPARE(rows.index(1).data(QueueListModel::FlagRole).toString(), why);
        // Below the path, on a line of its own.
        QVERIFY2(toolTip(1).contains(QStringLiteral("narrow.png<br>")), qPrintable(toolTip(1)));
        QVERIFY(toolTip(1).contains(why));
        QCOMPARE(rows.index(1).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Not saved. ") + why);

        // Moves the tolerance without changing either flag, so no signal may come, even though the
        // option itself has changed.
        queue.model.setTolerance(26);
        QCOMPARE(watched.changed.size(), 0);
        // Takes the flag off the narrow image alone, so the one signal names row 1 and leaves row
        // 0 out.
        queue.model.setTolerance(0);
        QCOMPARE(watched.changed.size(), 1);
        QCOMPARE(watched.changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(watched.changed.first().at(1).toModelIndex().row(), 1);
        const auto roles = watched.changed.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(QueueListModel::FlagRole));
        QVERIFY(roles.contains(Qt::ToolTipRole));
        QCOMPARE(rows.index(1).data(QueueListModel::FlagRole).toString(), QString());
        QVERIFY(!toolTip(1).contains(why));

        queue.model.setTolerance(25);
        // The spies are not cleared between steps: one signal from the step to 0 and one from this
        // step make 2.
        QCOMPARE(watched.changed.size(), 2);
        QCOMPARE(rows.index(1).data(QueueListModel::FlagRole).toString(), why);
        QCOMPARE(watched.layout.size(), 0);
        QCOMPARE(watched.reset.size(), 0);
    }

    // Opening more files when the only image is saved replaces it: one row
    // goes and the new ones come, still without a reset.
    void replacedQueueIsRemovalAndInsertion()
    {
        QueueFixture queue;
        QVERIFY(queue.open(1));
        QVERIFY(ModelFixtures::saveOverOriginal(queue.model));
        // The saved state is what lets the queue be replaced. In the append test the items are
        // unsaved, and there no row is removed.
        QVERIFY(queue.model.items().first().saved);
        WatchedRows watched(&queue.model);
        const QueueListModel& rows = watched.rows;

        QVERIFY(ModelFixtures::open(queue.model, {queue.write(QStringLiteral("a.png")),
                                                  queue.write(QStringLiteral("b.png"))}));
        QCOMPARE(queue.model.items().size(), 2);
        QCOMPARE(watched.removed.size(), 1);
        QVERIFY(!watched.inserted.isEmpty()); // one batch or two, as read
        QCOMPARE(watched.reset.size(), 0);
        QCOMPARE(rowIds(rows), queue.ids());
    }

    void selectionAndScrollSurviveAnAppend()
    {
        QueueFixture queue;
        // Thirty rows are far more than fit in a view 150 pixels high, so row 12 can be scrolled
        // to the top with rows left below it.
        QVERIFY(queue.open(30));
        QueueListModel rows(&queue.model);
        QListView view;
        view.setModel(&rows);
        view.setUniformItemSizes(true);
        view.resize(200, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex picked = rows.index(12);
        view.selectionModel()->setCurrentIndex(picked, QItemSelectionModel::ClearAndSelect);
        view.scrollTo(picked, QAbstractItemView::PositionAtTop);
        const int scrolled = view.verticalScrollBar()->value();
        // At 0 the comparison after the append would hold even if the view had jumped back to its
        // start.
        QVERIFY(scrolled > 0);

        QVERIFY(queue.open(4, QStringLiteral("late")));
        QCOMPARE(rows.rowCount(), 34);
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
        // A model reset would clear both the selection and the current row, so finding row 12 in
        // each shows that the rows were inserted in place.
        const QModelIndexList selected = view.selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 12);
        QCOMPARE(view.selectionModel()->currentIndex().row(), 12);
    }
};

TRIMLET_TEST(QueueListModelTest)
#include "QueueListModelTest.moc"
