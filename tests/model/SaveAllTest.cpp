// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "ProgramTexts.h"
#include "TestRunner.h"

#include <atomic>
#include <cstdio>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Half of the image is art: a trim that does not look wrong.
constexpr QSize kSize(40, 30);
constexpr QRect kArt(5, 4, 30, 15);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pixels of a file, or of an image, in one format to compare them.
QImage pixels(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class SaveAllTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(texts.loaded()); }

    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        for (const char* name : {"1.png", "2.png", "3.png", "4.png"})
            QVERIFY(ModelFixtures::writeFramed(path(name), kSize, kArt));
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(*model, paths()));
    }

    // Every unsaved item is saved over its file with its trimmed pixels;
    // one with nothing to trim stays as it is, one another program changed
    // is read again, not written, and each is counted in one sentence.
    void savesEveryUnsavedItem()
    {
        QVERIFY(ModelFixtures::writeFramed(path("whole.png"), kSize, QRect({0, 0}, kSize)));
        QVERIFY(ModelFixtures::open(*model, {path("whole.png")}));
        const QByteArray whole = readAll(path("whole.png"));
        QVERIFY(ModelFixtures::saveOverOriginal(*model)); // 1.png, saved before
        const QByteArray savedBefore = readAll(path("1.png"));
        replace("3.png", {50, 40}, {2, 3, 30, 20});
        const QByteArray changed = readAll(path("3.png"));

        model->saveAllOverOriginals();
        QCOMPARE(model->saveAllProgress(), (CropModel::SaveAllProgress{0, 4}));
        QVERIFY(waitForSaveAll());

        QCOMPARE(readAll(path("1.png")), savedBefore);
        const QImage trimmed = pixels(ImageFixtures::framed(kSize, kArt).copy(kArt));
        for (const char* name : {"2.png", "4.png"})
            QCOMPARE(pixels(QImage(path(name))), trimmed);
        QCOMPARE(readAll(path("3.png")), changed);
        QCOMPARE(readAll(path("whole.png")), whole);
        QVERIFY(!model->errorMessage());
        QVERIFY(model->skippedFiles().isEmpty());
        QCOMPARE(model->notice(),
                 QStringLiteral("Saved 2 images; 1 had nothing to trim; 1 changed on disk and "
                                "was reloaded."));
        QCOMPARE(model->notice(), Sentences::savedAll({2, 1, 1, 0, 0}));
        // The changed file shows its new version, ready to be trimmed again.
        QCOMPARE(model->items()[2].width(), 50);
        QVERIFY(!model->items()[2].saved);
        for (int i : {0, 1, 3})
            QVERIFY(model->items()[i].saved);
    }

    // An item whose trim looks wrong (most of it cut away, or no artwork at
    // all) is left for the user to check: not written, still unsaved, and
    // counted; the plan is judged where it is made, which for a background
    // chosen since the open is on the worker, from the pixels.
    void skipsWhatLooksWrong_data()
    {
        QTest::addColumn<bool>("otherBackground");
        QTest::newRow("plan known") << false;
        QTest::newRow("plan made on the worker") << true;
    }

    void skipsWhatLooksWrong()
    {
        QFETCH(bool, otherBackground);
        // A 4 × 3 artwork in 40 × 30 keeps 1 % of it.
        QVERIFY(ModelFixtures::writeFramed(path("small.png"), kSize, {30, 20, 4, 3}));
        QVERIFY(ImageFixtures::write(ImageFixtures::framed(kSize, {}), path("empty.png"), "png"));
        QVERIFY(ModelFixtures::open(*model, {path("small.png"), path("empty.png")}));
        const QByteArray small = readAll(path("small.png"));
        const QByteArray empty = readAll(path("empty.png"));
        if (otherBackground)
            model->setBackground(CropEngine::Background::automatic());

        model->saveAllOverOriginals();
        QVERIFY(waitForSaveAll());

        QCOMPARE(readAll(path("small.png")), small);
        QCOMPARE(readAll(path("empty.png")), empty);
        for (const char* name : {"1.png", "2.png", "3.png", "4.png"})
            QCOMPARE(QImage(path(name)).size(), kArt.size());
        for (int i : {0, 1, 2, 3})
            QVERIFY(model->items()[i].saved);
        for (int i : {4, 5})
            QVERIFY(!model->items()[i].saved);
        QVERIFY(!model->errorMessage());
        QVERIFY(model->skippedFiles().isEmpty());
        QCOMPARE(model->notice(),
                 QStringLiteral("Saved 4 images; 2 looked wrong and were left for you to check."));
        QCOMPARE(model->notice(), Sentences::savedAll({.saved = 4, .flagged = 2}));
        // By hand it is saved all the same.
        model->select(model->items()[4].id);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(QImage(path("small.png")).size(), QSize(4, 3));
    }

    // The options are those of the moment Save All was chosen: a margin
    // changed while it runs is for what follows it.
    void usesTheOptionsItWasChosenWith()
    {
        QSemaphore entered, go;
        const auto release = qScopeGuard([&] { go.release(8); });
        model->setBeforeWriting([&] {
            entered.release();
            go.acquire();
        });
        model->saveAllOverOriginals();
        QVERIFY(entered.tryAcquire(1, 60000));
        // The window is free meanwhile: the margin and the active item
        // follow the user, not the batch.
        model->setMargin(3);
        model->select(model->items()[2].id);
        QCOMPARE(model->activeKeptRect(), QRectF(kArt.adjusted(-3, -3, 3, 3)));
        go.release(8);
        QVERIFY(waitForSaveAll());

        for (const QString& name : paths())
            QCOMPARE(QImage(name).size(), kArt.size());
        QVERIFY(model->allSaved());
        QCOMPARE(model->activeID(), model->items()[2].id);
        QCOMPARE(model->notice(), QStringLiteral("Saved 4 images."));
    }

    // A cancel lets the file being written finish and leaves the rest as
    // they were, unsaved.
    void cancelLeavesTheRest()
    {
        const QByteArray original = readAll(path("2.png"));
        QSemaphore entered, go;
        const auto release = qScopeGuard([&] { go.release(8); });
        std::atomic<int> writes{0};
        model->setBeforeWriting([&] {
            ++writes;
            entered.release();
            go.acquire();
        });
        model->saveAllOverOriginals();
        QVERIFY(entered.tryAcquire(1, 60000));
        model->cancelSaveAll();
        QVERIFY(model->saveAllProgress()); // until the file being written is done
        go.release(8);
        QVERIFY(waitForSaveAll());

        QCOMPARE(writes.load(), 1);
        QCOMPARE(QImage(path("1.png")).size(), kArt.size());
        for (const char* name : {"2.png", "3.png", "4.png"})
            QCOMPARE(readAll(path(name)), original);
        QVERIFY(model->items()[0].saved);
        for (int i : {1, 2, 3})
            QVERIFY(!model->items()[i].saved);
        QCOMPARE(model->notice(), QStringLiteral("Saved 1 image; cancelled with 3 left as "
                                                 "they were."));
        QVERIFY(!model->saving());
    }

    // A file that could not be saved is named with why, as an open names
    // those it skipped; the others are saved all the same.
    void namesTheFilesThatFailed()
    {
        QFile broken(path("2.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("no longer an image");
        broken.close();

        model->saveAllOverOriginals();
        QVERIFY(waitForSaveAll());

        QCOMPARE(model->errorMessage(), QStringLiteral("Saved 3 images; 1 couldn’t be saved."));
        QCOMPARE(model->skippedFiles(),
                 (QList<SkippedFile>{{path("2.png"), Sentences::changedAndUnreadableReason()}}));
        for (const char* name : {"1.png", "3.png", "4.png"})
            QCOMPARE(QImage(path(name)).size(), kArt.size());
    }

    void nothingUnsaved()
    {
        model.emplace(&dialogs);
        model->saveAllOverOriginals();
        QVERIFY(!model->saveAllProgress());
        QCOMPARE(model->errorMessage(), Sentences::nothingToSave());
    }

private:
    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }
    QStringList paths() const
    {
        return {path("1.png"), path("2.png"), path("3.png"), path("4.png")};
    }
    bool waitForSaveAll()
    {
        return QTest::qWaitFor([&] { return !model->saveAllProgress() && !model->saving(); },
                               60000);
    }
    // As another program saves: a new file under the same name.
    void replace(const char* name, QSize size, QRect art)
    {
        QVERIFY(ModelFixtures::writeFramed(path(".new.png"), size, art));
        QCOMPARE(std::rename(QFile::encodeName(path(".new.png")).constData(),
                             QFile::encodeName(path(name)).constData()),
                 0);
    }

    const ProgramTexts texts;
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(SaveAllTest)
#include "SaveAllTest.moc"
