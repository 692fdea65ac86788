// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/NativePath.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "model/CropModel.h"
#include "model/SaveNaming.h"
#include "ModelFixtures.h"
#include "SignalLog.h"
#include "SystemFixtures.h"
#include "TestRunner.h"
#include "TiffFixtures.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/resource.h>

namespace {

// Lowers the largest file this process may write, for the scope.
class FileSizeLimit
{
public:
    // Takes down the limit and the signal handler in force before changing either, so the
    // destructor can put both back. Just the soft limit, rlim_cur, is lowered: rlim_max stays as
    // it was, and an unprivileged process may raise its soft limit again up to there.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it leaves
        // the write to fail with EFBIG, an error the save can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler. The other way round, a write on another thread
        // in between could still meet the low limit with the default action restored, and end the
        // test program.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // Both limits as getrlimit gave them. The lowered copy starts from this, so its hard limit is
    // the one already in force.
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Opens the file of that name for reading, whatever bytes it is.
bool openByBytes(QFile& file, const QByteArray& name)
{
    // The name goes to open() as raw bytes, since a QString round trip would not keep one that is
    // not UTF-8. A negative descriptor stops the line below before QFile sees it; otherwise
    // AutoCloseHandle makes the QFile close the descriptor.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

} // namespace

// Drives a CropModel through whole saves in a temporary folder, with FakeDialogs answering for the
// save dialog, and checks the files on disk together with what the model reports: error,
// confirmation, saved marks and active position. Tests that need something to happen in the middle
// of a save hook in through setBeforeWriting, which runs on the save's worker, and hold the worker
// there with semaphores or change the source file under it.
class SavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so none sees another's files
    // or model. The five PNGs are 40 by 30 with artwork of 20 by 10 at (5, 4): a trimmed save
    // therefore measures 20 by 10, and folder counts in the tests start from 5.
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"})
            QVERIFY(ModelFixtures::writeFramed(path(name), {40, 30}, {5, 4, 20, 10}));
        // Clears the replies and call counts of the test before. The object stays at the same
        // address, the one the new model is given below.
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    // With no item open both ways of saving end in the same message, and the second must find that
    // out before it asks for a name: saveCalls stays 0.
    void nothingToSave()
    {
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), QStringLiteral("Nothing to save."));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QCOMPARE(model->errorMessage(), QStringLiteral("Nothing to save."));
        QCOMPARE(dialogs.saveCalls, 0);
    }

    void saveOverOriginal()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png")}));
        // Kept because the save moves on to the second item; the id is how the test gets back to
        // the first.
        const QUuid first = model->items()[0].id;
        // Started after opening, so the list further down holds the signals of the save alone.
        SignalLog log(*model);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));

        QCOMPARE(QImage(path("1.png")).size(), QSize(20, 10));
        QCOMPARE(formatOf(path("1.png")), QByteArray("png"));
        const auto& saved = model->items()[0];
        QVERIFY(saved.saved);
        QCOMPARE(saved.width(), 20); // the file as written
        QCOMPARE(model->saveConfirmation(), QStringLiteral("1.png"));
        QVERIFY(!model->errorMessage());
        QCOMPARE(model->activePosition(), 2);
        // The lists are compared whole, so a missing, repeated or reordered signal fails. The item
        // changes before the confirmation is announced, and the active item moves last.
        QCOMPARE(log.names, (QStringList{"items", "saveConfirmation", "errorMessage", "activeID",
                                         "activeKeptRect"}));

        // The saved item now has nothing left to trim, and shows the new size.
        model->select(first);
        QVERIFY(!model->willTrim());
        QCOMPARE(model->active()->width(), 20);
        QCOMPARE(model->active()->height(), 10);
    }

    // A lossless WebP stays lossless, a lossy one lossy.
    void saveOverOriginalKeepsTheWebPCoding_data()
    {
        // The quality decides how the source is coded, 100 giving a lossless file, and the chunk
        // is the four-byte name its image data must still have after the save. The blank in "VP8 "
        // is part of that name.
        QTest::addColumn<int>("quality");
        QTest::addColumn<QByteArray>("chunk");
        QTest::newRow("lossless") << 100 << QByteArray("VP8L");
        QTest::newRow("lossy") << 60 << QByteArray("VP8 ");
    }

    void saveOverOriginalKeepsTheWebPCoding()
    {
        QFETCH(int, quality);
        QFETCH(QByteArray, chunk);
        const QImage source = ImageFixtures::framed({40, 30}, {5, 4, 20, 10});
        QImageWriter writer(path("w.webp"), "webp");
        writer.setQuality(quality);
        QVERIFY(writer.write(source));
        QVERIFY(ModelFixtures::open(*model, {path("w.webp")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->errorMessage());
        // The first chunk after the RIFF header and VP8X's 18 bytes, if any.
        const QByteArray written = ImageFixtures::readAll(path("w.webp"));
        // The RIFF header is 12 bytes: "RIFF", a 4-byte size and "WEBP". An extended file then has
        // a VP8X chunk of 8 header and 10 data bytes, which puts the next chunk name at 12 + 18 =
        // 30; a simple file has its image chunk at 12 already.
        const qsizetype first = written.mid(12, 4) == "VP8X" ? 30 : 12;
        QCOMPARE(written.mid(first, 4), chunk);
        // Exact pixels can be asked of the lossless row alone, as lossy coding changes them. Both
        // sides are brought to one pixel format first, so that a difference in storage does not
        // count as one in content.
        if (quality == 100)
            QCOMPARE(
                QImage(path("w.webp")).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                source.copy(5, 4, 20, 10).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Its samples as the file holds them, not as Qt shows them.
    void saveOverOriginalKeepsCmyk()
    {
        QVERIFY(TiffFixtures::writeCmykPages(path("print.tif")));
        QVERIFY(ModelFixtures::open(*model, {path("print.tif")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->errorMessage());
        // Comparing the helper's text, rather than a plain true or false, puts what it returned
        // into the failure output.
        QCOMPARE(TiffFixtures::cmykCutDiffers(path("print.tif"), TiffFixtures::kCmykArt),
                 QString());
    }

    // The first file is saved without trouble so that there is a confirmation to keep. The failure
    // on the second must then leave the file's bytes, that confirmation, the unsaved mark and the
    // active position as they were.
    void failedWriteKeepsEverything()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model)); // 1 saved, 2 active
        const QByteArray before = ImageFixtures::readAll(path("2.png"));

        {
            // No file may grow past a few bytes: the write fails, even as root.
            const FileSizeLimit limit(16);
            // The limit counts for the whole process, so it holds on the worker thread too.
            // Sixteen bytes are too few for any PNG: its signature and header chunk alone take 8 +
            // 25 = 33.
            QVERIFY(ModelFixtures::saveOverOriginal(*model));
        }
        // The checks stand outside the block, after the limit is lifted, so that nothing the test
        // program writes from here on, its own log included, is cut off at 16 bytes.
        QCOMPARE(model->errorMessage(),
                 QStringLiteral("Couldn’t write to “2.png”. File too large."));
        QCOMPARE(ImageFixtures::readAll(path("2.png")), before);
        QCOMPARE(model->saveConfirmation(), QStringLiteral("1.png"));
        QVERIFY(!model->items()[1].saved);
        QCOMPARE(model->activePosition(), 2);
    }

    // The call returns while the worker still holds the save: the file is
    // written, and the model changes, only once the job is done.
    void saveReturnsBeforeTheFileIsWritten()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png")}));
        // The worker releases "entered" on reaching the hook and then waits on "go", which lets
        // the test look at the files and the model at a known point of the save.
        QSemaphore entered, go;
        // A failed check returns from the test at once. Without this guard the worker would stay
        // blocked in the hook, and the model, which lets a running save finish when it is
        // destroyed, would wait for it without end.
        const auto release = qScopeGuard([&] { go.release(); });
        model->setBeforeWriting([&] {
            entered.release();
            go.acquire();
        });
        model->saveOverOriginal();
        QVERIFY(model->saving());
        // Waits up to a minute for the worker to arrive, so a save that never starts fails the
        // test instead of hanging it. From here until go.release() the worker is held, and the
        // checks below cannot race with it.
        QVERIFY(entered.tryAcquire(1, 60000));
        QCOMPARE(QImage(path("1.png")).size(), QSize(40, 30));
        QVERIFY(!model->saveConfirmation());
        QCOMPARE(model->activePosition(), 1);

        go.release();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(QImage(path("1.png")).size(), QSize(20, 10));
        QCOMPARE(model->saveConfirmation(), QStringLiteral("1.png"));
        QCOMPARE(model->activePosition(), 2);
    }

    // Quitting while a save runs lets it finish its file.
    void saveUnderWayFinishesWhenTheModelGoes()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png")}));
        // The pause keeps the job busy long enough for reset() to come while it is still running.
        model->setBeforeWriting([] { QThread::msleep(100); });
        model->saveOverOriginal();
        // Destroying the model has to wait for the job. If it returned early or dropped the save,
        // the file would still measure 40 by 30 on the next line.
        model.reset();
        QCOMPARE(QImage(path("1.png")).size(), QSize(20, 10));
        // Hidden files are listed as well, so a temporary file left behind would make this 6.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }

    // Saving again while a save of the item runs writes it once more after
    // that one, expecting the file the first one wrote.
    void secondSaveOfTheSameItemFollowsTheFirst()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png")}));
        // Atomic because the worker counts while the test thread reads.
        std::atomic<int> writes{0};
        QSemaphore entered, go;
        // Two permits, one for each save that may be waiting in the hook when a check fails.
        const auto release = qScopeGuard([&] { go.release(2); });
        model->setBeforeWriting([&] {
            ++writes;
            entered.release();
            go.acquire();
        });
        model->saveOverOriginal();
        QVERIFY(entered.tryAcquire(1, 60000));
        model->saveOverOriginal();
        // Here a timeout is the expected result: the second job must not reach the hook while the
        // first is held there. The count of 1 below confirms it.
        QVERIFY(!entered.tryAcquire(1, 200)); // waits for the first
        QCOMPARE(writes.load(), 1);

        // One permit for the first save and one for the second, which reaches the hook only
        // afterwards.
        go.release(2);
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(writes.load(), 2);
        // This is where a wrong order of expectations would show: had the second save still
        // expected the file as first opened, it would find the first save's output and report a
        // change on disk.
        QVERIFY(!model->errorMessage());
        QCOMPARE(model->saveConfirmation(), QStringLiteral("1.png"));
        QVERIFY(model->items()[0].saved);
        QCOMPARE(QImage(path("1.png")).size(), QSize(20, 10));
    }

    // Another program saves over the file while ours is written: its
    // version stays, and the item shows it, ready to be trimmed again.
    void fileReplacedWhileSavingIsReloaded()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png")}));
        // On the save's worker: the test's checks wait for the main thread.
        bool replaced = false;
        // Writes the other version under a hidden name in the same folder and renames it over the
        // file, so that the path goes from the old image to the new in one step and is never half
        // written. The result is kept in a flag and checked after the save.
        model->setBeforeWriting([this, &replaced] {
            replaced = ModelFixtures::writeFramed(path(".1.tmp"), {50, 40}, {2, 3, 30, 20}) &&
                       ::rename(QFile::encodeName(path(".1.tmp")).constData(),
                                QFile::encodeName(path("1.png")).constData()) == 0;
        });
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        // Cleared so that the second save further down is not overtaken in the same way.
        model->setBeforeWriting({});
        QVERIFY(replaced);

        QCOMPARE(model->errorMessage(),
                 QStringLiteral("“1.png” changed on disk and was reloaded."));
        QVERIFY(!model->saveConfirmation());
        QCOMPARE(QImage(path("1.png")).size(), QSize(50, 40));
        QVERIFY(!model->items()[0].saved);
        QCOMPARE(model->items()[0].width(), 50);
        QCOMPARE(model->activePosition(), 1);
        // The rename used up .1.tmp, and the save that gave way must have removed whatever it had
        // written: five files remain.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 5);

        // With the reloaded version as its base the save goes through, and trims to that file's
        // artwork: 30 by 20, not the 20 by 10 of the image first opened.
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->errorMessage());
        QCOMPARE(QImage(path("1.png")).size(), QSize(30, 20));
    }

    // A change of mode, or a second link, leaves the bytes as they were:
    // the save goes ahead, keeping the new mode. An edit in place whose
    // time was set back is still noticed.
    void onlyAChangeOfTheBytesCounts_data()
    {
        QTest::addColumn<QString>("change");
        // Whether the save is to go ahead; if not, the file is to be reloaded.
        QTest::addColumn<bool>("saved");
        QTest::newRow("mode 0444") << "mode" << true;
        QTest::newRow("second link") << "link" << true;
        QTest::newRow("edited, times kept") << "edited" << false;
    }

    void onlyAChangeOfTheBytesCounts()
    {
        QFETCH(QString, change);
        QFETCH(bool, saved);
        // BMP, so that other artwork of the same size takes the same bytes.
        const QString file = path("a.bmp");
        QVERIFY(ImageFixtures::write(ImageFixtures::framed({40, 30}, {5, 4, 20, 10}, Qt::white),
                                     file, "bmp"));
        QVERIFY(ModelFixtures::open(*model, {file, path("2.png")}));
        // Taken after opening and before the change, as the mark for the status time in the link
        // row and for the size in the edited row.
        const struct stat before = SystemFixtures::statOf(file);
        if (change == "mode") {
            QVERIFY(SystemFixtures::changeMode(file, 0444));
        } else if (change == "link") {
            QCOMPARE(::link(QFile::encodeName(file).constData(),
                            QFile::encodeName(path("b.bmp")).constData()),
                     0);
            // The link must be seen to have moved the file's status time. Otherwise the row would
            // pass without showing that such a move alone is not taken for an edit.
            QVERIFY(SystemFixtures::statusTimeMoved(file, before.st_ctim));
        } else {
            const QByteArray other = ImageFixtures::encodedByQt(
                ImageFixtures::framed({40, 30}, {1, 2, 30, 20}, Qt::white), "bmp");
            // The size has to match, or it would give the edit away and the row would not test
            // that the bytes themselves are compared.
            QCOMPARE(other.size(), qsizetype(before.st_size));
            QVERIFY(SystemFixtures::editKeepingTimes(file, other));
        }
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        if (saved) {
            QVERIFY(!model->errorMessage());
            QCOMPARE(model->saveConfirmation(), QStringLiteral("a.bmp"));
            QCOMPARE(QImage(file).size(), QSize(20, 10));
            if (change == "mode")
                QCOMPARE(SystemFixtures::statOf(file).st_mode & 07777, mode_t(0444));
        } else {
            QCOMPARE(model->errorMessage(),
                     QStringLiteral("“a.bmp” changed on disk and was reloaded."));
            // The other program's 40 by 30 image is still whole on disk. The item has taken it
            // over, so the next save succeeds and cuts to its artwork at (1, 2), giving 30 by 20.
            QCOMPARE(QImage(file).size(), QSize(40, 30));
            QVERIFY(!model->items()[0].saved);
            QVERIFY(ModelFixtures::saveOverOriginal(*model));
            QCOMPARE(model->errorMessage(), std::nullopt);
            QCOMPARE(model->saveConfirmation(), QStringLiteral("a.bmp"));
            QCOMPARE(model->items()[0].width(), 30);
            QCOMPARE(QImage(file).size(), QSize(30, 20));
        }
    }

    // Saving under a new name marks the item as saved and moves on, but the item stays with its
    // source: the path is still 1.png and the width 40, where a save over the original would make
    // it 20.
    void saveAsNewFile()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png")}));
        dialogs.saveReplies.push_back(path("elsewhere.jpg"));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));

        QCOMPARE(dialogs.lastSuggestedName, QStringLiteral("1-cropped.png"));
        QCOMPARE(dialogs.lastSaveType, FileType::png());
        // The typed extension decides the format.
        QCOMPARE(formatOf(path("elsewhere.jpg")), QByteArray("jpeg"));
        QCOMPARE(QImage(path("elsewhere.jpg")).size(), QSize(20, 10));
        const auto& item = model->items()[0];
        QVERIFY(item.saved);
        QCOMPARE(item.path, path("1.png"));
        QCOMPARE(item.width(), 40);
        QCOMPARE(QImage(path("1.png")).size(), QSize(40, 30));
        QCOMPARE(model->saveConfirmation(), QStringLiteral("elsewhere.jpg"));
        QCOMPARE(model->activePosition(), 2);
    }

    // With nothing to trim the file is already what a save would give: it is
    // left as it is, or copied byte for byte, never encoded again (a JPEG
    // would lose detail and grow).
    void nothingToTrimKeepsTheBytes_data()
    {
        // The name chosen in the dialog; the row without one saves over the original instead.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("over the original") << QString() << "full.jpg";
        QTest::newRow("as a new file") << "copy.jpg"
                                       << "copy.jpg";
        QTest::newRow("as new, over a file there") << "taken.jpg"
                                                   << "taken.jpg";
        QTest::newRow("as new, the source's own name") << "full.jpg"
                                                       << "full.jpg";
    }

    // The picture fills its 80 by 60 frame, so the kept area is the whole image. The folder holds
    // the five PNGs and full.jpg, 6 files; copy.jpg or taken.jpg makes 7, while choosing full.jpg
    // itself adds none.
    void nothingToTrimKeepsTheBytes()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, confirmation);
        const QString source = path("full.jpg");
        QVERIFY(ImageFixtures::writeJpeg(ImageFixtures::filling({80, 60}), source, 80));
        const QByteArray before = ImageFixtures::readAll(source);
        // Kept for the inode number. Equal bytes alone would not show that the source was left in
        // place, as a replacement with the same content would have them too.
        const struct stat status = SystemFixtures::statOf(source);
        if (chosen == "taken.jpg")
            QVERIFY(ImageFixtures::writeAll(path(chosen), "someone else’s"));
        QVERIFY(ModelFixtures::open(*model, {source, path("1.png")}));
        QCOMPARE(model->activeKeptRect(), QRectF(0, 0, 80, 60));
        QVERIFY(!model->willTrim());

        if (chosen.isEmpty()) {
            QVERIFY(ModelFixtures::saveOverOriginal(*model));
        } else {
            dialogs.saveReplies.push_back(path(chosen));
            QVERIFY(ModelFixtures::saveAsNewFile(*model));
        }
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(model->saveConfirmation(), confirmation);
        QVERIFY(model->items()[0].saved);
        QCOMPARE(model->activePosition(), 2);
        QCOMPARE(ImageFixtures::readAll(source), before);
        QCOMPARE(SystemFixtures::statOf(source).st_ino, status.st_ino);
        if (!chosen.isEmpty()) {
            // An exact copy of the source, and a file of its own rather than a link to it.
            QCOMPARE(ImageFixtures::readAll(path(chosen)), before);
            QVERIFY(!QFileInfo(path(chosen)).isSymLink());
        }
        // No temporary file left beside them.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
                 chosen == "copy.jpg" || chosen == "taken.jpg" ? 7 : 6);

        // The item still expects its file: saving again goes ahead.
        model->select(model->items()[0].id);
        // The save before moved on to 1.png, hence the select. A stale expectation of the file
        // would show here as a reload message.
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(), std::nullopt);
        QCOMPARE(ImageFixtures::readAll(source), before);
    }

    // Nothing to write is no reason to skip the look at the file: one that
    // another program changed meanwhile is read again, and not marked saved.
    void nothingToTrimStillNoticesAChangedFile_data()
    {
        QTest::addColumn<bool>("asNew");
        QTest::newRow("over the original") << false;
        QTest::newRow("as a new file") << true;
    }

    // The source is swapped at the last moment for a 50 by 40 JPEG. Even though no pixels need
    // trimming, the save must notice: it reports the reload, leaves the item unsaved and active,
    // and makes no copy.
    void nothingToTrimStillNoticesAChangedFile()
    {
        QFETCH(bool, asNew);
        const QString source = path("full.jpg");
        QVERIFY(ImageFixtures::writeJpeg(ImageFixtures::filling({80, 60}), source, 80));
        QVERIFY(ModelFixtures::open(*model, {source, path("1.png")}));
        QByteArray replacement;
        model->setBeforeWriting([&] {
            if (ModelFixtures::writeFramed(path(".full.tmp"), {50, 40}, {2, 3, 30, 20}, "jpeg"))
                replacement = ImageFixtures::readAll(path(".full.tmp"));
            ::rename(QFile::encodeName(path(".full.tmp")).constData(),
                     QFile::encodeName(source).constData());
        });
        if (asNew) {
            dialogs.saveReplies.push_back(path("copy.jpg"));
            QVERIFY(ModelFixtures::saveAsNewFile(*model));
        } else {
            QVERIFY(ModelFixtures::saveOverOriginal(*model));
        }
        model->setBeforeWriting({});
        // Still empty if the hook did not run or could not write its file, in which case the
        // checks below would say nothing about a changed source.
        QVERIFY(!replacement.isEmpty());

        QCOMPARE(model->errorMessage(),
                 QStringLiteral("“full.jpg” changed on disk and was reloaded."));
        QVERIFY(!model->saveConfirmation());
        QVERIFY(!model->items()[0].saved);
        QCOMPARE(model->items()[0].width(), 50);
        QCOMPARE(model->activePosition(), 1);
        QCOMPARE(ImageFixtures::readAll(source), replacement);
        // Neither version may end up under the chosen name: the old bytes are out of date, and the
        // new ones have not been shown to the user.
        QVERIFY(!QFileInfo::exists(path("copy.jpg")));
    }

    // The dialog is handed the image's own folder with the name, not a bare
    // name it would put in the working directory.
    void saveAsNewSuggestsAPathBesideTheImage()
    {
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        QVERIFY(ModelFixtures::writeFramed(path("sub/photo.final.png"), {40, 30}, {5, 5, 20, 10}));
        QVERIFY(ModelFixtures::open(*model, {path("sub/photo.final.png")}));
        model->saveAsNewFile(); // the dialog is cancelled
        QCOMPARE(dialogs.saveCalls, 1);
        // The suffix goes before the last dot only, so "photo.final" stays together.
        QCOMPARE(dialogs.lastSuggestedPath, path("sub/photo.final-cropped.png"));
    }

    // Saving over a file keeps who owns it and who may read it.
    void saveOverOriginalKeepsModeOwnerAndGroup_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("0640 of another user") << 0640 << true;
        QTest::newRow("0444") << 0444 << false;
    }

    void saveOverOriginalKeepsModeOwnerAndGroup()
    {
        QFETCH(int, permissions);
        QFETCH(bool, otherOwner);
        // Changing a file's owner is a privilege of root, so elsewhere this row is skipped rather
        // than failed.
        if (otherOwner && !SystemFixtures::isRoot())
            QSKIP("Giving a file to another user needs root.");
        QVERIFY(SystemFixtures::setOwnership(path("1.png"), mode_t(permissions), otherOwner));
        // Read back from the file instead of assumed, so that the comparison at the end covers
        // owner and group as they really are. The check below makes sure the wanted mode was set
        // at all.
        const SystemFixtures::Ownership before = SystemFixtures::ownershipOf(path("1.png"));
        QCOMPARE(before.permissions, mode_t(permissions));

        QVERIFY(ModelFixtures::open(*model, {path("1.png")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->errorMessage());
        QCOMPARE(QImage(path("1.png")).size(), QSize(20, 10));
        QCOMPARE(SystemFixtures::ownershipOf(path("1.png")), before);
    }

    // The dialog asked before replacing the chosen name, so what stands
    // there is replaced: a file keeps its mode, a link is replaced itself,
    // never written through.
    void saveAsNewReplacesTheChosenName_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a dangling link") << "dangling link";
    }

    void saveAsNewReplacesTheChosenName()
    {
        QFETCH(QString, standing);
        const QString chosen = path("chosen.png");
        // The link row points here. Its bytes are checked at the end, since a save that followed
        // the link would overwrite them.
        QVERIFY(ImageFixtures::writeAll(path("other.png"), "someone else’s"));
        if (standing == "file") {
            QVERIFY(ImageFixtures::writeAll(chosen, "old"));
            QCOMPARE(::chmod(QFile::encodeName(chosen).constData(), 0640), 0);
        } else if (standing == "link") {
            QVERIFY(QFile::link(path("other.png"), chosen));
        } else {
            // The target does not exist. Writing through this link would create nowhere.png, which
            // is checked for below.
            QVERIFY(QFile::link(path("nowhere.png"), chosen));
        }

        QVERIFY(ModelFixtures::open(*model, {path("1.png")}));
        dialogs.saveReplies.push_back(chosen);
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QVERIFY(!model->errorMessage());
        QCOMPARE(model->saveConfirmation(), QStringLiteral("chosen.png"));
        QVERIFY(!QFileInfo(chosen).isSymLink());
        QCOMPARE(QImage(chosen).size(), QSize(20, 10));
        QCOMPARE(ImageFixtures::readAll(path("other.png")), QByteArray("someone else’s"));
        QVERIFY(!QFileInfo::exists(path("nowhere.png")));
        if (standing == "file")
            QCOMPARE(SystemFixtures::statOf(chosen).st_mode & 07777, mode_t(0640));
    }

    // A name that is not UTF-8 is the file's own: opened and saved by its
    // bytes, never as the file Qt would take it for (the same name with
    // U+FFFD, which is there too).
    void nameThatIsNotUtf8IsSavedByItsBytes()
    {
        // Qt's file names turn the byte 0xff into U+FFFD and so cannot name this file again. The
        // folder is therefore emptied by a helper on every way out, not left to QTemporaryDir.
        const auto removal = qScopeGuard([this] { ImageFixtures::removeTree(dir->path()); });
        // The decoy has artwork of 8 by 8, unlike the 20 by 10 of the real file, and its bytes are
        // compared at the end to show that no save went to it.
        QVERIFY(ModelFixtures::writeFramed(path("a\uFFFD.png"), {40, 30}, {1, 1, 8, 8}));
        const QByteArray decoy = ImageFixtures::readAll(path("a\uFFFD.png"));
        QVERIFY(QFile::copy(path("1.png"), path("x.png")));
        // Copied under a plain name first and renamed by bytes afterwards, because QFile::copy
        // takes its target as a QString.
        QVERIFY(ImageFixtures::renameToBytes(path("x.png"), "a\xff.png"));
        const QByteArray folder = QFile::encodeName(dir->path());
        const QString source = NativePath::fromBytes(folder + "/a\xff.png");
        const QString copy = NativePath::fromBytes(folder + "/a\xff-cropped.png");

        QVERIFY(ModelFixtures::open(*model, {source, path("2.png")}));
        QCOMPARE(model->items().size(), 2);
        QCOMPARE(model->items()[0].width(), 40);
        dialogs.saveReplies.push_back(copy);
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QVERIFY(!model->errorMessage());
        QCOMPARE(dialogs.lastSuggestedName, QFileInfo(copy).fileName());
        QCOMPARE(dialogs.lastSuggestedPath, copy);
        model->select(model->items()[0].id);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->errorMessage());
        // For display the odd byte appears as U+FFFD. This text looks just like the decoy's name,
        // so the files themselves are checked below.
        QCOMPARE(model->saveConfirmation(), QStringLiteral("a\uFFFD.png"));

        // Opened through their bytes again: given the path as a string, the reader could end up at
        // the decoy.
        for (const QString& written : {source, copy}) {
            QImageReader reader;
            QFile file;
            QVERIFY(openByBytes(file, NativePath::toBytes(written)));
            reader.setDevice(&file);
            QCOMPARE(reader.size(), QSize(20, 10));
        }
        QCOMPARE(ImageFixtures::readAll(path("a\uFFFD.png")), decoy);
    }

    // No reply is queued, so the dialog counts as cancelled. The log begins after opening and must
    // stay empty: backing out announces nothing, and whatever opening the absent file reported is
    // left standing.
    void cancellingTheSavePanelChangesNothing()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("missing.png")}));
        SignalLog log(*model);
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        QCOMPARE(dialogs.saveCalls, 1);
        QVERIFY(log.names.isEmpty());
        QVERIFY(!model->items()[0].saved);
    }

    // The sentence names the file; the system's reason follows it.
    void saveAsNewFailure_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "no/such/folder/out.png"
                                        << "No such file or directory.";
        QTest::newRow("a file for a folder") << "1.png/out.png"
                                             << "Not a directory.";
        QTest::newRow("read-only folder") << "closed/out.png"
                                          << "Permission denied.";
    }

    void saveAsNewFailure()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, reason);
        // Root may write regardless of a folder's mode, so the row proves nothing there and is
        // skipped.
        if (chosen.startsWith("closed/")) {
            if (SystemFixtures::isRoot())
                QSKIP("A folder is never closed to root.");
            QVERIFY(QDir(dir->path()).mkdir("closed"));
            // Each hex digit stands for one class of user, and 5 is read (4) plus execute (1)
            // without write (2). The folder can still be entered and listed, so what fails is
            // creating the file in it.
            QVERIFY(QFile::setPermissions(path("closed"), QFileDevice::Permissions(0x5555)));
        }
        QVERIFY(ModelFixtures::open(*model, {path("1.png")}));
        dialogs.saveReplies.push_back(path(chosen));
        QVERIFY(ModelFixtures::saveAsNewFile(*model));
        // Just the last part of the path is named, though in these rows the trouble lies with the
        // folder before it.
        QCOMPARE(model->errorMessage(), "Couldn’t write to “out.png”. " + reason);
        QVERIFY(!model->items()[0].saved);
    }

    // A file with two images is refused as a whole. Saving the first alone would lose the second,
    // so the bytes must be unchanged and the item still unsaved.
    void refusedEncodingSaysWhy()
    {
        const QString name = QStringLiteral("two.heic");
        QVERIFY(ImageFixtures::writeHeifImages(path(name), {QSize(32, 24), QSize(16, 16)}));
        const QByteArray before = ImageFixtures::readAll(path(name));
        QVERIFY(ModelFixtures::open(*model, {path(name)}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->errorMessage(),
                 QStringLiteral("Couldn’t write to “two.heic”. It holds 2 images and only the "
                                "first can be written again."));
        QCOMPARE(ImageFixtures::readAll(path(name)), before);
        QVERIFY(!model->items()[0].saved);
    }

    void advanceWrapsAround()
    {
        QVERIFY(ModelFixtures::open(
            *model, {path("1.png"), path("2.png"), path("3.png"), path("4.png"), path("5.png")}));
        // Saves the fourth and fifth items first. After the third is saved below, none behind it
        // is unsaved, and the search goes on from the start to the first item: position 1, as
        // positions count from 1.
        for (int index : {3, 4}) {
            model->select(model->items()[index].id);
            QVERIFY(ModelFixtures::saveOverOriginal(*model));
        }
        model->select(model->items()[2].id);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QCOMPARE(model->activePosition(), 1);
        QVERIFY(!model->allSaved());
    }

    void lastUnsavedStaysActive()
    {
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png")}));
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->allSaved());
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        // The second save finds no unsaved item to move to, so the active one stays.
        QCOMPARE(model->activePosition(), 2);
        QVERIFY(model->allSaved());

        // Saving again writes again and runs the advance again.
        QVERIFY(QFile::remove(path("2.png")));
        SignalLog log(*model);
        // The file was deleted just before, so finding it again proves a real write and not a
        // shortcut for an item already saved.
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(QFileInfo::exists(path("2.png")));
        QCOMPARE(log.names.last(), QStringLiteral("activeKeptRect"));
        // The list closes up after a removal, so index 0 is removed twice to empty it.
        model->remove(model->items()[0].id);
        model->remove(model->items()[0].id);
        // An empty list does not count as all saved.
        QVERIFY(!model->allSaved());
    }

    void suggestedNames_data()
    {
        QTest::addColumn<QString>("path");
        // The type matters only for a path without an extension: "/x/scan" gets ".jpeg" from it,
        // while "IMG_1.JPG" keeps its own ending, capitals included.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("two dots") << "/x/photo.final.png"
                                  << "public.png"
                                  << "photo.final-cropped.png";
        QTest::newRow("case kept") << "/x/IMG_1.JPG"
                                   << "public.jpeg"
                                   << "IMG_1-cropped.JPG";
        QTest::newRow("no extension, JPEG") << "/x/scan"
                                            << "public.jpeg"
                                            << "scan-cropped.jpeg";
    }

    void suggestedNames()
    {
        // This local hides the path() helper inside the test. The rows are plain strings, and no
        // such files need to exist.
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QString, name);
        // The type is dereferenced unchecked, so a new row has to use an identifier that FileType
        // knows.
        QCOMPARE(suggestedSaveName(path, *FileType::fromIdentifier(type)), name);
    }

private:
    // Makes a full path in the current temporary folder without looking whether anything is there.
    // It needs the folder that init() creates.
    QString path(const QString& name) const { return dir->filePath(name); }

    // The order of these three matters. Members are destroyed from the last to the first, so the
    // model goes while the dialogs it points to and the folder its last save may still be writing
    // in exist.
    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

// The include after this line brings in the meta-object code, which must be compiled here because
// the Q_OBJECT class is declared in a .cpp file.
TRIMLET_TEST(SavingTest)
#include "SavingTest.moc"
