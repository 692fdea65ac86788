// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "SignalLog.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

// Queue A, B, C of different sizes, so the active rectangle tells them apart.
class SelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The last argument is the artwork's rectangle as x, y, width, height, so A's kept
        // rectangle is (1, 1, 1, 1), B's (2, 2, 2, 2) and C's (3, 3, 3, 3).
        QVERIFY(ModelFixtures::writeFramed(dir.filePath("A.png"), {10, 10}, {1, 1, 1, 1}));
        QVERIFY(ModelFixtures::writeFramed(dir.filePath("B.png"), {10, 10}, {2, 2, 2, 2}));
        QVERIFY(ModelFixtures::writeFramed(dir.filePath("C.png"), {10, 10}, {3, 3, 3, 3}));
    }

    void init()
    {
        // Runs before each test function, so changes to the queue in one test don't reach the
        // next.
        model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(
            *model, {dir.filePath("A.png"), dir.filePath("B.png"), dir.filePath("C.png")}));
        QCOMPARE(model->items().size(), 3);
    }

    void selectingClearsMessagesAndRecomputes()
    {
        QVERIFY(ModelFixtures::saveAsNewFile(*model)); // cancelled: no message
        QVERIFY(ModelFixtures::open(*model, {dir.filePath("missing.png")}));
        QVERIFY(model->errorMessage());
        // Connected only after the setup, so the log holds the signals of the call under test and
        // nothing from opening or saving.
        SignalLog log(*model);
        model->select(id(1));
        // The order counts: the new rectangle is announced last, after the new active item and the
        // cleared messages.
        QCOMPARE(log.names,
                 (QStringList{"activeID", "saveConfirmation", "errorMessage", "activeKeptRect"}));
        QVERIFY(!model->errorMessage());
        QCOMPARE(model->activeKeptRect(), QRectF(2, 2, 2, 2));
    }

    void selectingTheActiveItemDoesNothing()
    {
        QVERIFY(ModelFixtures::open(*model, {dir.filePath("missing.png")}));
        SignalLog log(*model);
        // The first item is active after opening, so this selects it again; the error left by the
        // missing file has to survive.
        model->select(id(0));
        QVERIFY(log.names.isEmpty());
        QVERIFY(model->errorMessage());
    }

    void selectingAnUnknownIdLeavesNoActiveItem()
    {
        // Unlike remove(), which ignores an unknown id, select() gives up the active item.
        model->select(QUuid::createUuid());
        QVERIFY(!model->active());
        QVERIFY(!model->activeKeptRect());
    }

    void removal_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("expectedActive");
        QTest::addColumn<bool>("recomputed");
        // Indexes are queue positions before the removal. Removing the active B makes its
        // successor C active; removing the active C, which has no successor, falls back to B.
        QTest::newRow("middle active, removed") << 1 << 1 << "C.png" << true;
        QTest::newRow("middle active, last removed") << 1 << 2 << "B.png" << false;
        QTest::newRow("last active, removed") << 2 << 2 << "B.png" << true;
        QTest::newRow("first active, second removed") << 0 << 1 << "A.png" << false;
    }

    void removal()
    {
        QFETCH(int, active);
        QFETCH(int, removed);
        QFETCH(QString, expectedActive);
        QFETCH(bool, recomputed);
        model->select(id(active));
        // Must come after select(), which would clear the error that remove() is expected to
        // clear.
        QVERIFY(ModelFixtures::open(*model, {dir.filePath("missing.png")}));
        SignalLog log(*model);
        model->remove(id(removed));
        QCOMPARE(model->items().size(), 2);
        QCOMPARE(QFileInfo(model->active()->path).fileName(), expectedActive);
        QVERIFY(!model->errorMessage());
        QCOMPARE(log.names.contains("activeKeptRect"), recomputed);
        // Checked in all rows: where no recomputation was signalled, the rectangle already held
        // must still equal a fresh one.
        QCOMPARE(model->activeKeptRect(),
                 CropEngine::contentRect(model->active()->profile, model->tolerance()));
    }

    void removingEverything()
    {
        model->remove(id(0));
        // The id is looked up anew, so this removes B, which moved to the front when A went.
        model->remove(id(0));
        SignalLog log(*model);
        model->remove(id(0));
        QVERIFY(model->items().isEmpty());
        QVERIFY(!model->activeID());
        QVERIFY(!model->activeKeptRect());
        QCOMPARE(log.names, (QStringList{"items", "saveConfirmation", "errorMessage", "activeID",
                                         "activeKeptRect"}));
    }

    void removingAnUnknownIdChangesNothing()
    {
        QVERIFY(ModelFixtures::open(*model, {dir.filePath("missing.png")}));
        SignalLog log(*model);
        model->remove(QUuid::createUuid());
        QVERIFY(log.names.isEmpty());
        QVERIFY(model->errorMessage());
    }

private:
    // The index is a position in the queue as it is now and must be below its size.
    QUuid id(int index) const { return model->items()[index].id; }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    // Declared after dialogs, whose address it is given, so it is destroyed first.
    std::optional<CropModel> model;
};

TRIMLET_TEST(SelectionTest)
#include "SelectionTest.moc"
