// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"
#include "ImageFixtures.h"
#include "model/CoreCount.h"
#include "model/CropModel.h"
#include "model/FileDialogs.h"
#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "ProgramTexts.h"
#include "ReadHold.h"
#include "TestRunner.h"

#include <atomic>
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
        QVERIFY(model->saveAllProgress());
        QCOMPARE(model->saveAllProgress()->total, 4);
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

    // A file another program changed is read again for its item on a
    // worker, beside the others' saves: the window waits for none of it.
    void changedFileIsReadAgainOnAWorker()
    {
        replace("3.png", {50, 40}, {2, 3, 30, 20});
        const QByteArray changed = readAll(path("3.png"));
        ReadHold hold(path("3.png"));
        model->setBeforeReading(hold.step());

        model->saveAllOverOriginals();
        QTRY_VERIFY(hold.entered());
        QVERIFY(model->saveAllProgress());
        hold.release();
        QVERIFY(waitForSaveAll());

        QCOMPARE(readAll(path("3.png")), changed);
        QCOMPARE(model->items()[2].width(), 50);
        QVERIFY(!model->items()[2].saved);
        QCOMPARE(model->notice(), Sentences::savedAll({.saved = 3, .reloaded = 1}));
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

    // A cancel lets every file being written finish and leaves the rest as
    // they were, unsaved: those still queued, and those that wait for the
    // memory of the ones written. One file is written at a time where the
    // budget holds one file's work, one per core where it holds them all.
    void cancelLeavesTheRest_data()
    {
        QTest::addColumn<bool>("oneFileFits");
        QTest::newRow("one per core") << false;
        QTest::newRow("one file's work fits") << true;
    }

    void cancelLeavesTheRest()
    {
        QFETCH(bool, oneFileFits);
        const int writing = oneFileFits ? 1 : coreCount();
        QStringList names = paths();
        for (qsizetype i = names.size(); i < writing + 2; ++i) {
            names << dir->filePath(QStringLiteral("%1.png").arg(i + 1));
            QVERIFY(ModelFixtures::writeFramed(names.back(), kSize, kArt));
        }
        if (oneFileFits)
            model.emplace(&dialogs, ImageFile::trimCost(path("1.png")));
        else
            model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(*model, names));
        const QByteArray original = readAll(path("2.png"));
        QSemaphore entered, go;
        const auto release = qScopeGuard([&] { go.release(int(names.size())); });
        std::atomic<int> writes{0};
        model->setBeforeWriting([&] {
            ++writes;
            entered.release();
            go.acquire();
        });
        model->saveAllOverOriginals();
        QVERIFY(entered.tryAcquire(writing, 60000));
        model->cancelSaveAll();
        QVERIFY(model->saveAllProgress()); // until the files being written are done
        go.release(int(names.size()));
        QVERIFY(waitForSaveAll());

        QCOMPARE(writes.load(), writing);
        qsizetype saved = 0;
        for (const CropModel::Item& item : model->items()) {
            if (item.saved) {
                ++saved;
                QCOMPARE(QImage(item.path).size(), kArt.size());
            } else {
                QCOMPARE(readAll(item.path), original);
            }
        }
        QCOMPARE(saved, writing);
        const qsizetype left = names.size() - writing;
        QCOMPARE(model->notice(), Sentences::savedAll({.saved = writing, .cancelled = left}));
        if (oneFileFits)
            QCOMPARE(model->notice(), QStringLiteral("Saved 1 image; cancelled with 3 left as "
                                                     "they were."));
        QVERIFY(!model->saving());
    }

    // However small the budget, a Save All ends: each save holds the
    // memory of its whole work at once and asks for no more meanwhile, so
    // that saves waiting for each other always leave one that goes on. The
    // plan made on the worker decodes there, within that memory.
    void finishesWithinASmallBudget_data()
    {
        QTest::addColumn<bool>("oneFileFits");
        QTest::addColumn<bool>("otherBackground");
        QTest::newRow("one file's work fits") << true << false;
        QTest::newRow("less than one file's") << false << false;
        QTest::newRow("less than one file's, plan made on the worker") << false << true;
    }

    void finishesWithinASmallBudget()
    {
        QFETCH(bool, oneFileFits);
        QFETCH(bool, otherBackground);
        model.emplace(&dialogs, oneFileFits ? ImageFile::trimCost(path("1.png")) : 1);
        QVERIFY(ModelFixtures::open(*model, paths()));
        if (otherBackground)
            model->setBackground(CropEngine::Background::automatic());

        model->saveAllOverOriginals();
        QVERIFY(waitForSaveAll());

        for (const QString& name : paths())
            QCOMPARE(QImage(name).size(), kArt.size());
        QVERIFY(model->allSaved());
        QCOMPARE(model->notice(), QStringLiteral("Saved 4 images."));
    }

    // An item that is not on screen is not read back: what it shows of the
    // file it was saved to is made from the trimmed pixels, and the file as
    // written is the one a later save of it expects and its undo puts back.
    void itemsOffScreenFollowTheirFiles()
    {
        model->setMargin(2);
        const QSize withMargin = kArt.adjusted(-2, -2, 2, 2).size();
        model->saveAllOverOriginals();
        QVERIFY(waitForSaveAll());
        QCOMPARE(model->activeID(), model->items()[0].id);
        for (const CropModel::Item& item : model->items()) {
            QCOMPARE(QImage(item.path).size(), withMargin);
            QCOMPARE(QSize(int(item.width()), int(item.height())), withMargin);
            QCOMPARE(item.thumbnail.size(), withMargin);
            QCOMPARE(item.identity, FileIdentity::of(item.path));
        }
        const QByteArray batchWritten = readAll(path("2.png"));

        model->setMargin(0);
        model->select(model->items()[1].id);
        QCOMPARE(model->activeKeptRect(), QRectF(QRect({2, 2}, kArt.size())));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->errorMessage());
        QCOMPARE(QImage(path("2.png")).size(), kArt.size());

        QVERIFY(model->canUndoSave());
        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->notice(), Sentences::restored(path("2.png")));
        QCOMPARE(readAll(path("2.png")), batchWritten);
        QCOMPARE(model->items()[1].width(), withMargin.width());
        QVERIFY(!model->items()[1].saved);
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

    // Save All as New writes every unsaved item as a new file, beside its
    // image under the name the command line gives it or into a folder under
    // its own, and leaves the originals as they were. A name a file already
    // has keeps that file byte for byte and is named; an item with nothing
    // to trim writes nothing, as on the command line, and one that looks
    // wrong is left; each is counted.
    void savesEachAsNewFile_data()
    {
        QTest::addColumn<bool>("intoFolder");
        QTest::newRow("next to each image") << false;
        QTest::newRow("into a folder") << true;
    }

    void savesEachAsNewFile()
    {
        QFETCH(bool, intoFolder);
        QVERIFY(ModelFixtures::writeFramed(path("whole.png"), kSize, QRect({0, 0}, kSize)));
        QVERIFY(ModelFixtures::writeFramed(path("small.png"), kSize, {30, 20, 4, 3}));
        QVERIFY(ModelFixtures::open(*model, {path("whole.png"), path("small.png")}));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("out")));
        const auto target = [&](const QString& name) {
            return intoFolder ? path("out/") + name + QStringLiteral(".png")
                              : dir->filePath(name + QStringLiteral("-cropped.png"));
        };
        QFile taken(target(QStringLiteral("3")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("someone else's");
        taken.close();
        QHash<QString, QByteArray> originals;
        for (const char* name : {"1.png", "2.png", "3.png", "4.png", "whole.png", "small.png"})
            originals.insert(QString::fromLatin1(name), readAll(path(name)));
        dialogs.placeReplies.push_back(
            intoFolder ? NewFilesPlace{NewFilesPlace::Where::IntoFolder, path("out")}
                       : NewFilesPlace{NewFilesPlace::Where::NextToEach, {}});

        model->saveAllAsNew();
        QCOMPARE(dialogs.placeCalls, 1);
        QCOMPARE(dialogs.lastPlaceStart, QDir(dir->path()).absolutePath());
        QVERIFY(model->saveAllProgress());
        QCOMPARE(model->saveAllProgress()->total, 6);
        QVERIFY(waitForSaveAll());

        for (auto each = originals.cbegin(); each != originals.cend(); ++each)
            QCOMPARE(readAll(path(qPrintable(each.key()))), each.value());
        const QImage trimmed = pixels(ImageFixtures::framed(kSize, kArt).copy(kArt));
        for (const char* name : {"1", "2", "4"})
            QCOMPARE(pixels(QImage(target(QString::fromLatin1(name)))), trimmed);
        QCOMPARE(readAll(target(QStringLiteral("3"))), QByteArray("someone else's"));
        for (const char* name : {"whole", "small"})
            QVERIFY(!QFileInfo::exists(target(QString::fromLatin1(name))));
        QCOMPARE(model->errorMessage(),
                 QStringLiteral("Saved 3 images; 1 had nothing to trim; 1 looked wrong and was "
                                "left for you to check; 1 name was taken already."));
        QCOMPARE(
            model->errorMessage(),
            Sentences::savedAll({.saved = 3, .nothingToTrim = 1, .flagged = 1, .nameTaken = 1}));
        QCOMPARE(model->skippedFiles(),
                 (QList<SkippedFile>{{target(QStringLiteral("3")), Sentences::nameTakenReason()}}));
        // Saved as Save as New leaves them: the item still shows its
        // original, which is still the file it expects.
        for (int i : {0, 1, 3, 4})
            QVERIFY(model->items()[i].saved);
        for (int i : {2, 5})
            QVERIFY(!model->items()[i].saved);
        QCOMPARE(model->items()[0].width(), kSize.width());
        model->select(model->items()[2].id);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(QImage(path("3.png")).size(), kArt.size());
    }

    // Into one folder two images of one name give one file: the first
    // saved, the second finding the name taken. Into the images' own folder
    // every name is taken, and no original is replaced.
    void neverReplacesAName_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("two of one name") << false;
        QTest::newRow("the images' own folder") << true;
    }

    void neverReplacesAName()
    {
        QFETCH(bool, ownFolder);
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("out")));
        QVERIFY(ModelFixtures::writeFramed(path("sub/1.png"), kSize, {2, 2, 20, 20}));
        QVERIFY(ModelFixtures::open(*model, {path("sub/1.png")}));
        QHash<QString, QByteArray> originals;
        for (const char* name : {"1.png", "2.png", "3.png", "4.png", "sub/1.png"})
            originals.insert(QString::fromLatin1(name), readAll(path(name)));
        const QString folder = ownFolder ? dir->path() : path("out");
        dialogs.placeReplies.push_back({NewFilesPlace::Where::IntoFolder, folder});

        model->saveAllAsNew();
        QVERIFY(waitForSaveAll());

        for (auto each = originals.cbegin(); each != originals.cend(); ++each)
            QCOMPARE(readAll(path(qPrintable(each.key()))), each.value());
        const QString first = QDir(folder).filePath(QStringLiteral("1.png"));
        if (ownFolder) {
            QCOMPARE(model->errorMessage(), QStringLiteral("5 names were taken already."));
            QCOMPARE(model->skippedFiles().size(), 5);
            QVERIFY(!model->items()[0].saved);
        } else {
            QCOMPARE(pixels(QImage(first)), pixels(ImageFixtures::framed(kSize, kArt).copy(kArt)));
            QCOMPARE(model->errorMessage(),
                     QStringLiteral("Saved 4 images; 1 name was taken already."));
            QCOMPARE(model->skippedFiles(),
                     (QList<SkippedFile>{{first, Sentences::nameTakenReason()}}));
            QVERIFY(model->items()[0].saved);
        }
        QVERIFY(!model->items()[4].saved);
    }

    // A cancel of the question writes nothing and starts nothing; with
    // nothing unsaved it is not asked.
    void cancelledQuestionDoesNothing()
    {
        model->saveAllAsNew();
        QCOMPARE(dialogs.placeCalls, 1);
        QVERIFY(!model->saveAllProgress());
        QVERIFY(!model->saving());
        QVERIFY(!model->errorMessage());
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 4);

        model.emplace(&dialogs);
        model->saveAllAsNew();
        QCOMPARE(dialogs.placeCalls, 1);
        QCOMPARE(model->errorMessage(), Sentences::nothingToSave());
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
