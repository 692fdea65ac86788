// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Same Crop for All: the items of one size share the union of their own
// rectangles, in their plans, the active rectangle and what a save writes.

namespace {

const QSize kSize(100, 80);
const QRect kArtA(10, 10, 60, 40);
const QRect kArtB(30, 30, 60, 40);
// kArtA and kArtB united.
const QRect kShared(10, 10, 80, 60);
const QSize kOther(60, 60);
const QRect kArtD(5, 5, 40, 40);

} // namespace

class SameCropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(ModelFixtures::writeFramed(path("a.png"), kSize, kArtA));
        QVERIFY(ModelFixtures::writeFramed(path("b.png"), kSize, kArtB));
        QVERIFY(ImageFixtures::write(ImageFixtures::framed(kSize, {}), path("c.png"), "png"));
        QVERIFY(ModelFixtures::writeFramed(path("d.png"), kOther, kArtD));
        model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(*model,
                                    {path("a.png"), path("b.png"), path("c.png"), path("d.png")}));
    }

    void cleanup() { model.reset(); }

    // Every item of a size, the one without artwork too, keeps the union;
    // an item of another size keeps its own. The margin grows each before
    // they unite, and turning it off gives each its own again.
    void itemsOfOneSizeShareTheUnion()
    {
        QVERIFY(!model->sameCrop());
        QCOMPARE(sharedBy(), (QList<std::optional<int>>{{}, {}, {}, {}}));
        int changes = 0;
        connect(&*model, &CropModel::activeKeptRectChanged, this, [&changes] { ++changes; });
        model->setSameCrop(true);
        QCOMPARE(changes, 1);
        QCOMPARE(model->activeKeptRect(), std::optional(QRectF(kShared)));
        QCOMPARE(kept(), (QList<QRect>{kShared, kShared, kShared, kArtD}));
        QCOMPARE(sharedBy(), (QList<std::optional<int>>{3, 3, 3, 1}));

        model->setMargin(5);
        const QRect grown = kShared.adjusted(-5, -5, 5, 5);
        QCOMPARE(model->activeKeptRect(), std::optional(QRectF(grown)));
        QCOMPARE(kept(), (QList<QRect>{grown, grown, grown, kArtD.adjusted(-5, -5, 5, 5)}));

        model->setMargin(0);
        model->setSameCrop(false);
        QCOMPARE(kept(), (QList<QRect>{kArtA, kArtB, QRect(), kArtD}));
        QCOMPARE(model->planOf(model->items()[2])->outcome, TrimPlan::Plan::Outcome::NoArtwork);
    }

    // The rectangle follows the queue: an item removed leaves it.
    void followsTheQueue()
    {
        model->setSameCrop(true);
        int changes = 0;
        connect(&*model, &CropModel::activeKeptRectChanged, this, [&changes] { ++changes; });
        model->remove(model->items()[1].id);
        QVERIFY(changes >= 1);
        QCOMPARE(model->activeKeptRect(), std::optional(QRectF(kArtA)));
        QCOMPARE(model->sharedBy(model->items()[0]), std::optional(2));
    }

    // A save writes what the plan shows, the one of the active item and
    // each of a Save All: one size, each artwork where it sat in the union.
    void savesWriteTheSharedRectangle()
    {
        model->setSameCrop(true);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(QImage(path("a.png")).size(), kShared.size());
        QVERIFY(ModelFixtures::waitForSaves(*model));
        model->saveAllOverOriginals();
        QVERIFY(
            QTest::qWaitFor([&] { return !model->saveAllProgress() && !model->saving(); }, 60000));
        QCOMPARE(QImage(path("b.png")).size(), kShared.size());
        QCOMPARE(ImageFixtures::opaqueBox(QImage(path("b.png"))),
                 kArtB.translated(-kShared.topLeft()));
        QCOMPARE(QImage(path("c.png")).size(), kShared.size());
        QCOMPARE(QImage(path("d.png")).size(), kArtD.size());
    }

    // After a new background only the active item's profile is made for it:
    // the others' plans are not known, and they take no part in the union.
    // A save of one makes its profile and cuts the union grown to hold its
    // own artwork, so nothing of it is lost.
    void itemsNotKnownTakeNoPart()
    {
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        model->setSameCrop(true);
        const QRgb red = qRgb(255, 0, 0);
        model->setBackground(CropEngine::Background::colour(red));
        QTRY_COMPARE(model->activeBorderColour(), std::optional(red));
        QCOMPARE(model->activeKeptRect(), std::optional(QRectF(kArtA)));
        QCOMPARE(model->planOf(model->items()[1]), std::nullopt);
        QCOMPARE(sharedBy(), (QList<std::optional<int>>{1, {}, {}, {}}));

        model->saveAllOverOriginals();
        QVERIFY(
            QTest::qWaitFor([&] { return !model->saveAllProgress() && !model->saving(); }, 60000));
        QCOMPARE(QImage(path("a.png")).size(), kArtA.size());
        QCOMPARE(QImage(path("b.png")).size(), kShared.size());
        QCOMPARE(ImageFixtures::opaqueBox(QImage(path("b.png"))),
                 kArtB.translated(-kShared.topLeft()));
        QCOMPARE(QImage(path("c.png")).size(), kArtA.size());
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Each item's kept rectangle by its known plan; null for none.
    QList<QRect> kept() const
    {
        QList<QRect> rects;
        for (const CropModel::Item& item : model->items()) {
            const auto plan = model->planOf(item);
            rects << (plan && plan->keeps() ? plan->kept : QRect());
        }
        return rects;
    }

    QList<std::optional<int>> sharedBy() const
    {
        QList<std::optional<int>> counts;
        for (const CropModel::Item& item : model->items())
            counts << model->sharedBy(item);
        return counts;
    }

    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(SameCropTest)
#include "SameCropTest.moc"
