// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using Flag = TrimPlan::Flag;

namespace {

constexpr QSize kSize(100, 100);

std::optional<Flag> tooMuch(int percent)
{
    return Flag{Flag::Reason::RemovesTooMuch, percent};
}

const std::optional<Flag> kNoArtwork = Flag{Flag::Reason::NoArtwork, 0};

} // namespace

// Which items of the queue look wrong to save, each by its own plan under
// the options in effect, as far as the model knows that plan.
class TrimFlagTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        // 93 % cut away, 64 %, and nothing that counts as artwork.
        QVERIFY(ModelFixtures::writeFramed(path("narrow.png"), kSize, {10, 10, 14, 50}));
        QVERIFY(ModelFixtures::writeFramed(path("square.png"), kSize, {20, 20, 60, 60}));
        QVERIFY(ImageFixtures::write(ImageFixtures::framed(kSize, {}), path("empty.png"), "png"));
        model.emplace(&dialogs);
    }

    void cleanup() { model.reset(); }

    // The active item and the others alike follow every step of the
    // tolerance and the margin.
    void flagsFollowTheOptions()
    {
        QVERIFY(ModelFixtures::open(*model,
                                    {path("narrow.png"), path("square.png"), path("empty.png")}));
        QCOMPARE(flags(), (QList{tooMuch(93), std::optional<Flag>(), kNoArtwork}));
        QCOMPARE(model->planOf(model->items()[0]), model->activePlan());

        // At 0 everything counts as artwork: nothing is cut away.
        model->setTolerance(0);
        QCOMPARE(flags(), (QList<std::optional<Flag>>{{}, {}, {}}));
        model->setTolerance(25);
        // 3 pixels around the art keep 20 × 56 of the narrow one: 88.8 %.
        model->setMargin(3);
        QCOMPARE(flags(), (QList{tooMuch(89), std::optional<Flag>(), kNoArtwork}));
        model->setMargin(40);
        QCOMPARE(flags(), (QList<std::optional<Flag>>{{}, {}, kNoArtwork}));

        // Another active item changes nothing of what is flagged.
        model->setMargin(0);
        model->select(model->items()[2].id);
        QCOMPARE(flags(), (QList{tooMuch(93), std::optional<Flag>(), kNoArtwork}));
    }

    // The others' profiles are made for a new background only once they are
    // active: until then their plans, and so their flags, are not known.
    void anotherBackgroundLeavesTheOthersUnknown()
    {
        const QRgb red = qRgb(255, 0, 0);
        QVERIFY(ModelFixtures::open(*model, {path("square.png"), path("narrow.png")}));
        QVERIFY(ModelFixtures::waitForFullImage(*model, *model->activeID()));
        model->setBackground(CropEngine::Background::colour(red));
        QTRY_COMPARE(model->activeBorderColour(), std::optional(red));
        QCOMPARE(model->planOf(model->items()[0]), model->activePlan());
        QCOMPARE(model->planOf(model->items()[1]), std::nullopt);
        QCOMPARE(model->flagOf(model->items()[1]), std::nullopt);

        model->select(model->items()[1].id);
        QTRY_COMPARE(model->activeBorderColour(), std::optional(red));
        QCOMPARE(model->flagOf(model->items()[1]), tooMuch(93));
        QCOMPARE(model->planOf(model->items()[1]), model->activePlan());
        QVERIFY(model->planOf(model->items()[0]));
        // Back to white, the first item's profile is still the red one.
        model->setBackground(CropEngine::Background::white());
        QCOMPARE(model->planOf(model->items()[0]), std::nullopt);
    }

    // A cut in coded blocks needs the JPEG's header, read for the active
    // item only: another JPEG's plan is known once it has been active.
    void jpegCutInBlocksIsKnownOnceActive()
    {
        for (const char* name : {"a.jpg", "b.jpg"})
            QVERIFY(ImageFixtures::writeJpeg(
                ImageFixtures::framed(kSize, {20, 20, 10, 50}, Qt::white), path(name), 95));
        QVERIFY(ModelFixtures::open(*model, {path("a.jpg"), path("b.jpg")}));
        QVERIFY(model->planOf(model->items()[1]));
        model->setKeepJpegQuality(true);
        QVERIFY(model->activePlan()->lossless);
        QCOMPARE(model->planOf(model->items()[1]), std::nullopt);

        model->select(model->items()[1].id);
        const auto first = model->planOf(model->items()[0]);
        QVERIFY(first);
        QVERIFY(first->lossless);
        QCOMPARE(model->planOf(model->items()[1]), model->activePlan());
        // Moved out to the block grid, the cut still takes more than 80 %.
        QVERIFY(model->flagOf(model->items()[0]));
    }

private:
    QString path(const char* name) const { return dir->filePath(QString::fromUtf8(name)); }

    QList<std::optional<Flag>> flags() const
    {
        QList<std::optional<Flag>> flags;
        for (const CropModel::Item& item : model->items())
            flags.append(model->flagOf(item));
        return flags;
    }

    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(TrimFlagTest)
#include "TrimFlagTest.moc"
