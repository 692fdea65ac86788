// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using ImageFixtures::readAll;
using ImageFixtures::writeAll;

namespace {

QString homeTrash()
{
    // init() deletes this folder whole, so XDG_DATA_HOME has to name a directory meant for tests.
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
}

QString trashed(const QString& name)
{
    return homeTrash() + QStringLiteral("/files/") + name;
}

// An entry in the trash is a pair: the file itself under files and a record of the same name under
// info. An undo has to remove both.
QString trashInfo(const QString& name)
{
    return homeTrash() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
}

QStringList trashFiles()
{
    // A folder that doesn't exist gives an empty list, so this also works before anything was
    // trashed.
    return QDir(homeTrash() + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Each test saves over files in a temporary folder, then compares bytes on disk, the trash's
// contents and the model's state. Saves and undos finish in the background, so results are read
// only after waitForSaves().
class UndoSaveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A leftover a.png here could make the next one arrive under another name, and
        // trashed("a.png") would then find the wrong file.
        QDir(homeTrash()).removeRecursively();
        dir.emplace();
        QVERIFY(dir->isValid());
        // The artwork is 20 × 10 at (5, 4) in a 40 × 30 image, so a trimmed file measures 20 × 10
        // and a restored one 40 × 30.
        for (const char* name : {"a.png", "b.png"})
            QVERIFY(ModelFixtures::writeFramed(path(name), {40, 30}, {5, 4, 20, 10}));
        original = readAll(path("a.png"));
        // Drops questions and replies recorded by the test before.
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    // Ends the model before the next init() replaces the folder its files are in.
    void cleanup() { model.reset(); }

    // Save, then undo: the original's bytes are back, the trash entry is
    // gone, and the item shows its untrimmed image again.
    void undoPutsTheOriginalBack()
    {
        QVERIFY(ModelFixtures::open(*model, {path("a.png"), path("b.png")}));
        const QUuid a = model->items()[0].id;
        QVERIFY(!model->canUndoSave());
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(QImage(path("a.png")).size(), QSize(20, 10));
        QCOMPARE(readAll(trashed("a.png")), original);
        QVERIFY(QFileInfo::exists(trashInfo("a.png")));
        QVERIFY(model->canUndoSave());
        // Saving moved on to b.png, so the undo below also has to make a.png active again.
        QCOMPARE(model->activePosition(), 2);

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(readAll(path("a.png")), original);
        QCOMPARE(trashFiles(), QStringList());
        QVERIFY(!QFileInfo::exists(trashInfo("a.png")));
        QCOMPARE(model->activeID(), a);
        const CropModel::Item item = model->items()[0];
        QVERIFY(!item.saved);
        QCOMPARE(item.width(), 40);
        QCOMPARE(model->activeKeptRect(), QRectF(5, 4, 20, 10));
        QCOMPARE(model->notice(), QStringLiteral("Restored “a.png”."));
        QVERIFY(!model->saveConfirmation());
        QVERIFY(!model->errorMessage());
        QVERIFY(!model->canUndoSave());
        // The full image arrives some time after the undo itself is done, so it is waited for
        // separately.
        QVERIFY(ModelFixtures::waitForFullImage(*model, a));
        QCOMPARE(model->activeImage().size(), QSize(40, 30));

        // The item saves again as if never saved.
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(QImage(path("a.png")).size(), QSize(20, 10));
        // The new save takes away the notice about the restored file.
        QVERIFY(!model->notice());
    }

    // Saves down the queue come back newest first, each made active.
    void undoGoesNewestFirst()
    {
        QVERIFY(ModelFixtures::open(*model, {path("a.png"), path("b.png")}));
        const QUuid a = model->items()[0].id;
        const QUuid b = model->items()[1].id;
        const QByteArray originalB = readAll(path("b.png"));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        // The first save made b.png active, so this one saves b.png.
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(model->allSaved());

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->activeID(), b);
        QCOMPARE(readAll(path("b.png")), originalB);
        // Only the newest save was undone: a.png is still trimmed.
        QCOMPARE(QImage(path("a.png")).size(), QSize(20, 10));
        QVERIFY(model->canUndoSave());

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->activeID(), a);
        QCOMPARE(readAll(path("a.png")), original);
        QVERIFY(!model->canUndoSave());
    }

    // The same item saved twice comes back one save at a time.
    void secondSaveOfOneItemUndoesToTheFirst()
    {
        // A light grey frame around the artwork: kept under a low tolerance,
        // trimmed under the default one, so each save has something to cut.
        QImage framed(40, 30, QImage::Format_RGB32);
        // Three nested areas: white 40 × 30, grey 30 × 20 at (5, 5), black 10 × 6 at (15, 12).
        // Grey 230 differs from white 255 by 25, which is above a tolerance of 2 but not above 25.
        framed.fill(Qt::white);
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 35; ++x)
                framed.setPixel(x, y, qRgb(230, 230, 230));
        for (int y = 12; y < 18; ++y)
            for (int x = 15; x < 25; ++x)
                framed.setPixel(x, y, qRgb(0, 0, 0));
        QVERIFY(framed.save(path("a.png")));
        // The file init() wrote has been replaced, so the bytes to compare with are read again.
        original = readAll(path("a.png"));
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        model->setTolerance(2);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        const QByteArray first = readAll(path("a.png"));
        // At tolerance 2 the grey counts as artwork, so just the white is cut away.
        QCOMPARE(QImage(path("a.png")).size(), QSize(30, 20));
        model->setTolerance(25);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(QImage(path("a.png")).size(), QSize(10, 6));
        // Both trashed files were called a.png; the second must not overwrite the first, or the
        // first save could not be undone.
        QCOMPARE(trashFiles().size(), 2);

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        // The first undo brings back the 30 × 20 result of the first save, which is also the state
        // the second undo expects to find.
        QCOMPARE(readAll(path("a.png")), first);
        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(readAll(path("a.png")), original);
        QCOMPARE(trashFiles(), QStringList());
    }

    // An undo that can no longer be done says why, changes no file, and
    // is not offered again.
    void undoRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved file changed")
            << "edit"
            << "“a.png” changed since it was saved, so its original stays in the trash.";
        QTest::newRow("original gone from the trash")
            << "empty trash"
            << "The original of “a.png” is no longer in the trash.";
    }

    void undoRefused()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        if (what == "edit")
            QVERIFY(writeAll(path("a.png"), "edited by another program"));
        else
            QVERIFY(QFile::remove(trashed("a.png")));
        // Read after the tampering, so the comparison below shows that the refused undo itself
        // wrote nothing.
        const QByteArray before = readAll(path("a.png"));

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->errorMessage(), message);
        QCOMPARE(readAll(path("a.png")), before);
        // The original did not come back, so the item still counts as saved.
        QVERIFY(model->items()[0].saved);
        QVERIFY(!model->canUndoSave());
        // In the other row the test itself deleted the trashed file.
        if (what == "edit")
            QCOMPARE(readAll(trashed("a.png")), original);
    }

    // Without a trash to keep the original in, the user is asked first.
    void unkeepableOriginalAsks_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace anyway") << true;
        QTest::newRow("cancel") << false;
    }

    void unkeepableOriginalAsks()
    {
        QFETCH(bool, replace);
        const SystemFixtures::UnusableTrash unusable(path("plain file"));
        QVERIFY(unusable.made());
        QVERIFY(ModelFixtures::open(*model, {path("a.png"), path("b.png")}));
        // Queued before saving, because the question is asked while the save runs.
        dialogs.replaceReplies.push_back(replace);

        // True for the cancelled row too: it says that the save came to an end, not that a file
        // was written.
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(dialogs.replaceQuestions.size(), 1);
        QCOMPARE(dialogs.replaceQuestions[0].first, path("a.png"));
        QCOMPARE(dialogs.replaceQuestions[0].second, QStringLiteral("not a directory"));
        // Holds for both answers: replacing kept no original to go back to, and cancelling
        // replaced nothing.
        QVERIFY(!model->canUndoSave());
        if (replace) {
            QCOMPARE(QImage(path("a.png")).size(), QSize(20, 10));
            QVERIFY(model->items()[0].saved);
            QCOMPARE(model->saveConfirmation(), QStringLiteral("a.png"));
        } else {
            QCOMPARE(readAll(path("a.png")), original);
            QVERIFY(!model->items()[0].saved);
            // A cancelled save doesn't move on to the next item, and it isn't reported as an
            // error.
            QCOMPARE(model->activePosition(), 1);
            QVERIFY(!model->errorMessage());
        }
    }

    void questionTextNamesTheFile()
    {
        QCOMPARE(Sentences::replaceWithoutTrash(path("a.png")),
                 QStringLiteral("“a.png” can’t be moved to the trash. Replace it without a way "
                                "back?"));
    }

    // Keeping the original is part of the save's job: while the worker is
    // held just before writing, the window's loop runs and nothing is in
    // the trash yet.
    void keepingRunsOnTheWorker()
    {
        QVERIFY(ModelFixtures::open(*model, {path("a.png")}));
        // Two-way handshake: the worker signals reached when it gets to the hook, then waits for
        // release until the test has looked around.
        QSemaphore reached;
        QSemaphore release;
        // Starts as true, so the check below passes only if the hook ran and found itself on
        // another thread.
        std::atomic<bool> onMainThread = true;
        QThread* const main = QThread::currentThread();
        model->setBeforeWriting([&] {
            onMainThread = QThread::currentThread() == main;
            reached.release();
            release.acquire();
        });
        // A failed check returns from the test early; without this the worker would stay blocked
        // in acquire(). On the normal path it adds one more permit that nobody takes.
        const auto unblock = qScopeGuard([&] { release.release(); });
        model->saveOverOriginal();
        // Polls instead of acquiring, which would block this thread and its event loop.
        QVERIFY(QTest::qWaitFor([&] { return reached.available() > 0; }, 10000));
        QVERIFY(!onMainThread);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        // Three timeouts while the worker is held show that this thread's event loop keeps turning
        // during a save.
        QVERIFY(QTest::qWaitFor([&] { return ticks >= 3; }, 10000));
        QVERIFY(model->saving());
        QVERIFY(!model->canUndoSave());
        QCOMPARE(trashFiles(), QStringList());

        release.release();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(readAll(trashed("a.png")), original);
        QVERIFY(model->canUndoSave());
    }

    // Removing the item forgets its saves' way back; the trash keeps them.
    void removedItemIsNotUndone()
    {
        QVERIFY(ModelFixtures::open(*model, {path("a.png"), path("b.png")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        // The save made b.png active, so the item removed is the saved one but not the active one.
        model->remove(model->items()[0].id);
        QVERIFY(!model->canUndoSave());
        QCOMPARE(readAll(trashed("a.png")), original);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
    // The bytes of a.png before any save, to compare with what an undo restores or the trash
    // holds.
    QByteArray original;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(UndoSaveTest)
#include "UndoSaveTest.moc"
