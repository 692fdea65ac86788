// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "ModelFixtures.h"
#include "SignalLog.h"
#include "TestRunner.h"

#include <fcntl.h>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

// Full images come and go under the memory budget; what the user sees and
// saves does not change with it.
class ImageCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        for (int i = 0; i < 4; ++i) {
            QVERIFY(
                ModelFixtures::writeFramed(path(i), {200 + 10 * i, 150}, {5 + i, 4, 100, 60 + i}));
            paths << path(i);
        }
    }

    void cleanup() { paths.clear(); }

    void theNextUnsavedImageIsDecodedAhead()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, paths));
        QVERIFY(model.activeImageIsFull());
        QVERIFY(ModelFixtures::waitForFullImage(model, model.items()[1].id));
        QVERIFY(!model.hasFullImage(model.items()[3].id));
    }

    void aTinyBudgetEvictsAndReloadsWithTheSameRectangles()
    {
        FakeDialogs dialogs;
        CropModel roomy(&dialogs);
        CropModel tiny(&dialogs, 1); // one byte: only what is shown stays
        QVERIFY(ModelFixtures::open(roomy, paths));
        QVERIFY(ModelFixtures::open(tiny, paths));
        // The open brought the first image back whole, and it stays.
        QVERIFY(tiny.activeImageIsFull());

        for (int i : {2, 0, 3, 1, 2}) {
            roomy.select(roomy.items()[i].id);
            const QUuid id = tiny.items()[i].id;
            tiny.select(id);
            QCOMPARE(tiny.activeKeptRect(), roomy.activeKeptRect());
            if (!tiny.activeImageIsFull()) {
                // The thumbnail stands in at once, the image follows.
                QVERIFY(qMax(tiny.activeImage().width(), tiny.activeImage().height()) <= 128);
                QVERIFY(ModelFixtures::waitForFullImage(tiny, id));
            }
            QVERIFY(tiny.activeImageIsFull());
            QCOMPARE(tiny.activeImage().size(), QSize(200 + 10 * i, 150));
            // Nothing but the active image and the next unsaved one is kept.
            int held = 0;
            for (const auto& item : tiny.items())
                held += tiny.hasFullImage(item.id) ? 1 : 0;
            QVERIFY(held <= 2);
        }
    }

    void aSaveDecodesAnEvictedImage()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs, 1);
        QVERIFY(ModelFixtures::open(model, paths));
        model.select(model.items()[2].id);
        // Straight away, before the decode ahead could have finished.
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.saveConfirmation(), QStringLiteral("2.png"));
        QCOMPARE(QImageReader(path(2)).size(), QSize(100, 62));
    }

    void aSourceChangedOnDiskIsReloadedNotOverwritten()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path(0), path(1)}));
        // Another program rewrites the file after it was read.
        QVERIFY(ModelFixtures::writeFramed(path(0), {90, 70}, {10, 10, 30, 20}));
        const QByteArray theirs = ImageFixtures::readAll(path(0));

        SignalLog log(model);
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(ImageFixtures::readAll(path(0)), theirs);
        QCOMPARE(model.errorMessage(), QStringLiteral("“0.png” changed on disk and was reloaded."));
        QVERIFY(!model.saveConfirmation());
        QCOMPARE(model.activePosition(), 1);
        QVERIFY(!model.items()[0].saved);
        QCOMPARE(model.items()[0].width(), 90);
        QCOMPARE(model.activeKeptRect(), QRectF(10, 10, 30, 20));
        QCOMPARE(log.names, (QStringList{"items", "activeKeptRect", "errorMessage"}));

        // Read again, it saves as usual.
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.saveConfirmation(), QStringLiteral("0.png"));
        QCOMPARE(QImageReader(path(0)).size(), QSize(30, 20));
    }

    void anEditInPlaceThatKeepsItsTimeIsNoticed()
    {
        // Uncompressed, so one pixel can change in place.
        const QString bmp = dir->filePath("edited.bmp");
        QVERIFY(ModelFixtures::writeFramed(bmp, {40, 30}, {5, 4, 20, 10}, "bmp"));
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {bmp}));
        const QByteArray name = QFile::encodeName(bmp);
        struct stat before
        {
        };
        QCOMPARE(::stat(name.constData(), &before), 0);
        QThread::msleep(20);
        // Same length, one pixel of another colour, the old modification
        // time put back.
        QByteArray bytes = ImageFixtures::readAll(bmp);
        bytes[bytes.size() - 4] = char(bytes[bytes.size() - 4] ^ 0x7f);
        QFile file(bmp);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);

        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("“edited.bmp” changed on disk and was reloaded."));
        QCOMPARE(ImageFixtures::readAll(bmp), bytes);
    }

    void saveAsNewOverTheSourceIsASaveOverIt()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path(0)}));
        dialogs.saveReplies.push_back(path(0));
        QVERIFY(ModelFixtures::saveAsNewFile(model));
        QCOMPARE(model.saveConfirmation(), QStringLiteral("0.png"));
        QCOMPARE(model.items()[0].width(), 100);
        // Our own write is not taken for another program's.
        model.setTolerance(0);
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QVERIFY(!model.errorMessage());
    }

    void saveAsNewAlsoChecksTheSource()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path(0)}));
        QVERIFY(QFile::remove(path(0)));
        QVERIFY(QFile::copy(path(1), path(0))); // replaced by another file
        dialogs.saveReplies.push_back(dir->filePath("new.png"));
        QVERIFY(ModelFixtures::saveAsNewFile(model));
        QCOMPARE(dialogs.saveCalls, 0);
        QVERIFY(!QFile::exists(dir->filePath("new.png")));
        QCOMPARE(model.errorMessage(), QStringLiteral("“0.png” changed on disk and was reloaded."));
        QCOMPARE(model.items()[0].width(), 210);
    }

    void anOwnSaveIsNotTakenForAChange()
    {
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, {path(0)}));
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        model.setTolerance(0);
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.saveConfirmation(), QStringLiteral("0.png"));
        QVERIFY(!model.errorMessage());
    }

    // A decode asked for before our own save must not bring the untrimmed
    // pixels back once it lands.
    void aLateDecodeDoesNotUndoOurOwnSave()
    {
        const QStringList big = bigPair();
        QVERIFY(!big.isEmpty());
        const QString& b = big[1];
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, big));
        const QUuid second = model.items()[1].id;
        model.select(second); // its decode ahead may still be on its way
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(QImageReader(b).size(), QSize(1500, 900));
        QTRY_VERIFY(!model.isDecodingAhead());

        model.select(second);
        QVERIFY(ModelFixtures::waitForFullImage(model, second));
        QCOMPARE(model.activeImage().size(), QSize(1500, 900));
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(qAlpha(QImage(b).pixel(0, 0)), 255); // the artwork, not the margin
    }

    // The same for a decode of the file as it was before another program
    // changed it.
    void aLateDecodeDoesNotUndoAReload()
    {
        const QStringList big = bigPair();
        QVERIFY(!big.isEmpty());
        const QString& b = big[1];
        FakeDialogs dialogs;
        CropModel model(&dialogs);
        QVERIFY(ModelFixtures::open(model, big));
        model.select(model.items()[1].id);
        QVERIFY(QFile::remove(b));
        QVERIFY(ModelFixtures::writeFramed(b, {3000, 2000}, {10, 20, 500, 400}));
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.errorMessage(),
                 QStringLiteral("“big-b.png” changed on disk and was reloaded."));
        QTRY_VERIFY(!model.isDecodingAhead());

        QCOMPARE(model.activeKeptRect(), QRectF(10, 20, 500, 400));
        QVERIFY(ModelFixtures::saveOverOriginal(model));
        QCOMPARE(model.saveConfirmation(), QStringLiteral("big-b.png"));
        const QImage written(b);
        QCOMPARE(written.size(), QSize(500, 400));
        QCOMPARE(qAlpha(written.pixel(0, 0)), 255);
    }

    void aSecondOpenKeepsTheActiveImage()
    {
        FakeDialogs dialogs;
        // Room for one and a half images of these.
        CropModel model(&dialogs, 6 * 1000 * 1000);
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(
                ModelFixtures::writeFramed(dir->filePath(name), {1000, 1000}, {10, 10, 100, 100}));
        QVERIFY(ModelFixtures::open(model, {dir->filePath("a.png"), dir->filePath("b.png")}));
        const QUuid first = model.items()[0].id;
        QVERIFY(model.hasFullImage(first));
        QVERIFY(ModelFixtures::open(model, {dir->filePath("c.png")}));
        QCOMPARE(model.activeID(), first);
        QVERIFY(model.hasFullImage(first));
    }

private:
    // Two photo-sized images, large enough that a decode ahead is still on
    // its way when the test moves on; empty when they cannot be written.
    QStringList bigPair() const
    {
        const QStringList paths{dir->filePath("big-a.png"), dir->filePath("big-b.png")};
        if (!ModelFixtures::writeFramed(paths[0], {3000, 2000}, {100, 100, 1000, 800}) ||
            !ModelFixtures::writeFramed(paths[1], {3000, 2000}, {200, 300, 1500, 900}))
            return {};
        return paths;
    }

    QString path(int i) const { return dir->filePath(QStringLiteral("%1.png").arg(i)); }
    std::optional<QTemporaryDir> dir;
    QStringList paths;
};

TRIMLET_TEST(ImageCacheTest)
#include "ImageCacheTest.moc"
