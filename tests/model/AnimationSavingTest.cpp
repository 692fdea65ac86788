// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "ImageCache.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

// Takes animated samples through the model and back: each is written to a temporary folder,
// opened, saved over itself or under a new name, then read again and compared with the sample
// cropped in memory. init rebuilds the folder, the dialogs and the model that the tests share, so
// files and replies from one row do not reach the next. The last two tests save nothing: one
// follows the kept rectangle as the tolerance changes, the other checks the bytes a cache takes
// from its budget.
class AnimationSavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(AnimationFixtures::writeSamples(dir->path()));
        // Assigned in place, so the address handed to the model is still that of the member, and
        // replies queued by an earlier test are dropped.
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
        QCOMPARE(model->activeKeptRect(), QRectF(united));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY2(!model->errorMessage(), qPrintable(model->errorMessage().value_or(QString())));
        QCOMPARE(model->saveConfirmation(), name);

        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(path(name)),
            AnimationFixtures::cropped(AnimationFixtures::sample(), united));
        // The difference comes back as text, empty when the animations match, so a failing row
        // prints what differs.
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Read back, the item is the trimmed animation.
        QCOMPARE(model->items().first().width(), united.width());
        QCOMPARE(model->items().first().source.animation.frameCount, 4);
    }

    void saveAsNewFileKeepsEveryFrame_data() { AnimationFixtures::addSampleRows(); }

    void saveAsNewFileKeepsEveryFrame()
    {
        QFETCH(QString, name);
        const QByteArray before = ImageFixtures::readAll(path(name));
        QVERIFY(ModelFixtures::open(*model, {path(name)}));
        const QString copy = path("copy-" + name);
        // The reply has to be queued before the save starts, as the save takes its target from the
        // dialogs.
        dialogs.saveReplies.push_back(copy);
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QCOMPARE(model->saveConfirmation(), "copy-" + name);
        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(copy),
            AnimationFixtures::cropped(AnimationFixtures::sample(),
                                       AnimationFixtures::sampleUnion()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The source must stay byte for byte as it was, which a comparison of decoded frames would
        // not prove.
        QCOMPARE(ImageFixtures::readAll(path(name)), before);
    }

    // Each frame has a pale mark far from its artwork, artwork at a low
    // tolerance and margin at a high one: the rectangle is the union of the
    // frames' rectangles at whatever tolerance the slider is at.
    void rectangleIsTheUnionAtEveryTolerance()
    {
        AnimationFixtures::Animation animation = AnimationFixtures::sample();
        // One mark for each of the four sample frames, since the loop below indexes this list by
        // frame.
        const QList<QPoint> marks{{1, 1}, {38, 28}, {2, 27}, {37, 2}};
        for (qsizetype i = 0; i < animation.frames.size(); ++i)
            animation.frames[i].setPixel(marks[i], qRgba(0, 0, 0, 40));
        QVERIFY(AnimationFixtures::writeWebP(path("pale.webp"), animation));
        QVERIFY(ModelFixtures::open(*model, {path("pale.webp")}));
        QCOMPARE(model->items().first().source.animation.frameCount, 4);

        for (const double tolerance : {1.0, 25.0, 60.0, 100.0}) {
            model->setTolerance(tolerance);
            std::optional<QRectF> expected;
            for (const QImage& frame : animation.frames) {
                const auto rect =
                    CropEngine::contentRect(*CropEngine::Profile::fromImage(frame), tolerance);
                // A frame with no content adds nothing to the union, and expected stays empty if
                // no frame has content.
                if (rect)
                    expected = expected ? expected->united(*rect) : *rect;
            }
            QCOMPARE(model->activeKeptRect(), expected);
        }
        model->setTolerance(1.0);
        // At this tolerance the marks count: they span x 1 to 38 and y 1 to 28, both ends
        // included, so the union is 38 wide and 28 high.
        QCOMPARE(model->activeKeptRect(), QRectF(1, 1, 38, 28));
        model->setTolerance(25.0);
        QCOMPARE(model->activeKeptRect(), QRectF(AnimationFixtures::sampleUnion()));
    }

    // An animation in the cache counts every frame against the budget.
    void theCacheCountsEveryFrame()
    {
        const auto loaded = ImageFile::load(path("a.gif"));
        QVERIFY(loaded);
        MemoryBudget budget(std::int64_t(1) << 30);
        {
            ImageCache cache(budget);
            cache.insert(QUuid::createUuid(), loaded->image, loaded->frames);
            // Four frames' worth of bytes, not five: the image passed beside the frames adds
            // nothing of its own.
            QCOMPARE(cache.bytes(), std::int64_t(4) * loaded->image.sizeInBytes());
            QCOMPARE(budget.inUse(), cache.bytes());
        }
        // The inner scope has destroyed the cache, which must give back all it had taken.
        QCOMPARE(budget.inUse(), 0);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    // Members are destroyed in reverse order: the model goes first, then the dialogs it points to,
    // then the folder with the files.
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(AnimationSavingTest)
#include "AnimationSavingTest.moc"
