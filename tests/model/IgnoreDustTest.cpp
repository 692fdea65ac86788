// SPDX-License-Identifier: GPL-3.0-or-later
#include "DustFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

// Ignore specks in the window's model: the active rectangle follows it
// once planned on the worker, and a save, or a Save All, writes that box.
class IgnoreDustTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    void cleanup() { model.reset(); }

    void activeRectangleIgnoresTheSpecks_data() { DustFixtures::addTable(); }

    void activeRectangleIgnoresTheSpecks()
    {
        QFETCH(int, speck);
        QFETCH(DustFixtures::Extra, extra);
        QVERIFY(DustFixtures::image(speck, extra).save(path("a.png")));
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        QCOMPARE(model->activeKeptRect(), QRectF(DustFixtures::plain(speck, extra)));
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        model->setIgnoreSpecks(speck);
        QCOMPARE(model->ignoreSpecks(), speck);
        QTRY_COMPARE(model->activeKeptRect(), QRectF(DustFixtures::expected(speck, extra)));
        // Off again, the profile's lookup answers at once.
        model->setIgnoreSpecks(0);
        QCOMPARE(model->activeKeptRect(), QRectF(DustFixtures::plain(speck, extra)));
    }

    // Steps asked faster than planned end on the last one's answer.
    void lastStepWins()
    {
        QVERIFY(DustFixtures::image(3, DustFixtures::Extra::None).save(path("a.png")));
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        model->setIgnoreSpecks(3);
        for (int margin = 0; margin <= 10; ++margin)
            model->setMargin(margin);
        const QRect art = DustFixtures::expected(3, DustFixtures::Extra::None);
        QTRY_COMPARE(model->activeKeptRect(), QRectF(art.adjusted(-10, -10, 10, 10)));
        model->setIgnoreSpecks(20);
        QCOMPARE(model->ignoreSpecks(), 8);
    }

    // A single save and a Save All each write the box without the specks
    // (with a margin that keeps the Save All from taking it for a mistake).
    void savesWriteTheBox()
    {
        const QRect art =
            DustFixtures::expected(4, DustFixtures::Extra::None).adjusted(-30, -30, 30, 30);
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(DustFixtures::image(4, DustFixtures::Extra::None).save(path(name)));
        QVERIFY(ModelFixtures::open(*model, {path("a.png"), path("b.png"), path("c.png")}));
        model->setIgnoreSpecks(4);
        model->setMargin(30);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(QImageReader(path("a.png")).size(), art.size());
        model->saveAllOverOriginals();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        for (const char* name : {"b.png", "c.png"})
            QCOMPARE(QImageReader(path(name)).size(), art.size());
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(IgnoreDustTest)
#include "IgnoreDustTest.moc"
