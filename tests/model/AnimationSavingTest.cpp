// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CropModel.h"
#include "ImageFixtures.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

class AnimationSavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(AnimationFixtures::writeSamples(dir->path()));
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    // Every frame trimmed to the union of the frames' artwork, with its
    // delay and the loop count.
    void saveOverOriginalKeepsEveryFrame_data() { AnimationFixtures::addSampleRows(); }

    void saveOverOriginalKeepsEveryFrame()
    {
        QFETCH(QString, name);
        QVERIFY(ModelFixtures::open(*model, {path(name)}));
        const QRect united = AnimationFixtures::sampleUnion();
        QCOMPARE(model->activeContentRect(), QRectF(united));
        model->saveOverOriginal();
        QVERIFY2(!model->errorMessage(), qPrintable(model->errorMessage().value_or(QString())));
        QCOMPARE(model->saveConfirmation(), name);

        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(path(name)),
            AnimationFixtures::cropped(AnimationFixtures::sample(), united));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Read back, the item is the trimmed animation.
        QCOMPARE(model->items().first().width(), united.width());
        QCOMPARE(model->items().first().source.animation.frameCount, 4);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(AnimationSavingTest)
#include "AnimationSavingTest.moc"
