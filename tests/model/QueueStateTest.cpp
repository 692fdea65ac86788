// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "SignalLog.h"
#include "TestRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks what the model reports about its queue and its active item: the kept rectangle, the
// position, the saved state and the signals a tolerance change sends. The images are written once,
// into one directory that the cases share, so a case must leave them as they are for those after
// it. Each case makes its own dialogs and model, the dialogs first because the model takes their
// address and must be destroyed before them.
class QueueStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(ModelFixtures::writeFramed(path("full.png"), {640, 480}, {0, 0, 640, 480}));
        QVERIFY(ModelFixtures::writeFramed(path("framed.png"), {100, 50}, {10, 5, 80, 40}));
        // RGB32 has no alpha, so the image is opaque white to its edges, with nothing in it that
        // differs from a border.
        QImage white(30, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(path("white.png")));
    }

    void newModel()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(model.items().isEmpty());
        QVERIFY(!model.activeID());
        QVERIFY(!model.activeKeptRect());
        QVERIFY(!model.errorMessage());
        QVERIFY(!model.saveConfirmation());
        QCOMPARE(model.tolerance(), 25.0);
        QVERIFY(!model.active());
        QVERIFY(!model.activePosition());
        QVERIFY(!model.willTrim());
        // An empty queue does not count as all saved.
        QVERIFY(!model.allSaved());
    }

    void fullArtworkIsNotTrimmed()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path("full.png")}));
        QCOMPARE(model.activeKeptRect(), QRectF(0, 0, 640, 480));
        QVERIFY(!model.willTrim());
        QCOMPARE(model.active()->width(), 640);
        QCOMPARE(model.active()->height(), 480);
    }

    void toleranceRecomputesEveryTime()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path("framed.png")}));
        QCOMPARE(model.activeKeptRect(), QRectF(10, 5, 80, 40));
        QVERIFY(model.willTrim());

        SignalLog log(model);
        // 25 is the value a new model already has, yet both signals are expected: an equal value
        // is not skipped.
        model.setTolerance(25);
        QCOMPARE(log.names, (QStringList{"tolerance", "activeKeptRect"}));

        model.setTolerance(0);
        QCOMPARE(model.activeKeptRect(), QRectF(0, 0, 100, 50));
        QVERIFY(!model.willTrim());
    }

    void toleranceWithoutActiveItem()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        SignalLog log(model);
        model.setTolerance(60);
        // Both signals are sent even though there is no kept rectangle that could change.
        QCOMPARE(log.names, (QStringList{"tolerance", "activeKeptRect"}));
        QVERIFY(!model.activeKeptRect());
    }

    void whiteImageHasNoArtwork()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path("white.png")}));
        QVERIFY(model.active());
        QVERIFY(!model.activeKeptRect());
        QVERIFY(!model.willTrim());
        // True here means only that no save is running; the refusal shows in errorMessage.
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.errorMessage(), QStringLiteral("Nothing to save."));
    }

    void positionsAndAllSaved()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        // QFile::copy fails when the target exists, so no other case may create this name in the
        // shared directory.
        QVERIFY(QFile::copy(path("framed.png"), path("framed copy.png")));
        QVERIFY(ModelFixtures::open(
            model, {path("framed.png"), path("full.png"), path("framed copy.png")}));
        QCOMPARE(model.items().size(), 3);
        QCOMPARE(model.activePosition(), 1);
        model.select(model.items()[1].id);
        // Positions count from 1, so items()[1] is at 2.
        QCOMPARE(model.activePosition(), 2);
        QCOMPARE(model.active()->path, path("full.png"));
        QVERIFY(!model.allSaved());
    }

private:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TRIMLET_TEST(QueueStateTest)
#include "QueueStateTest.moc"
