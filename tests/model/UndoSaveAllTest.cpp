// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/CropModel.h"
#include "model/Sentences.h"
#include "ModelFixtures.h"
#include "ProgramTexts.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using ImageFixtures::readAll;
using ImageFixtures::writeAll;

namespace {

// Half of each image is art: a trim Save All does not leave for a look.
constexpr QSize kSize(40, 30);
constexpr QRect kArt(5, 4, 30, 15);

QString homeTrash()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
}

QString trashed(const QString& name)
{
    return homeTrash() + QStringLiteral("/files/") + name;
}

QStringList trashFiles()
{
    return QDir(homeTrash() + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class UndoSaveAllTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(texts.loaded()); }

    void init()
    {
        QDir(homeTrash()).removeRecursively();
        dir.emplace();
        QVERIFY(dir->isValid());
        originals.clear();
        // Each its own art, to tell one original from another.
        int shift = 0;
        for (const char* name : {"1.png", "2.png", "3.png", "4.png"}) {
            QVERIFY(ModelFixtures::writeFramed(path(name), kSize, kArt.translated(shift++, 0)));
            originals.insert(QString::fromLatin1(name), readAll(path(name)));
        }
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(*model, paths()));
    }

    void cleanup() { model.reset(); }

    // One undo puts back every original the Save All replaced, byte for
    // byte, and the items show them unsaved; a save before the Save All
    // stays below it, to be undone next.
    void putsEveryOriginalBack()
    {
        QVERIFY(ModelFixtures::saveOverOriginal(*model)); // 1.png, on its own
        const QByteArray savedBefore = readAll(path("1.png"));
        QVERIFY(!model->undoIsSaveAll());
        QVERIFY(saveAll());
        QVERIFY(model->canUndoSave());
        QVERIFY(model->undoIsSaveAll());
        const QUuid active = *model->activeID();

        model->undoSave();
        QVERIFY(!model->canUndoSave()); // while it runs
        QVERIFY(ModelFixtures::waitForSaves(*model));

        for (const char* name : {"2.png", "3.png", "4.png"})
            QCOMPARE(readAll(path(name)), originals[QString::fromLatin1(name)]);
        QCOMPARE(readAll(path("1.png")), savedBefore);
        QCOMPARE(trashFiles(), QStringList{QStringLiteral("1.png")});
        QVERIFY(model->items()[0].saved);
        for (int i : {1, 2, 3}) {
            QVERIFY(!model->items()[i].saved);
            QCOMPARE(model->items()[i].width(), kSize.width());
        }
        QCOMPARE(model->activeID(), active);
        QCOMPARE(model->activeKeptRect(), QRectF(kArt.translated(1, 0))); // 2.png's
        QCOMPARE(model->notice(), QStringLiteral("Put back 3 originals."));
        QCOMPARE(model->notice(), Sentences::putBackAll(3, 0));
        QVERIFY(!model->errorMessage());
        QVERIFY(model->canUndoSave());
        QVERIFY(!model->undoIsSaveAll());

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(readAll(path("1.png")), originals[QStringLiteral("1.png")]);
        QVERIFY(!model->canUndoSave());

        // Put back, they save again as if never saved, and expect the file
        // as it is back: none is taken as changed by another program.
        QVERIFY(saveAll());
        QCOMPARE(model->notice(), QStringLiteral("Saved 4 images."));
        for (const QString& name : paths())
            QCOMPARE(QImage(name).size(), kArt.size());
    }

    // A saved file changed since, and an original gone from the trash, are
    // named with why; the others are put back all the same, and those two
    // are not offered again.
    void namesWhatCannotBePutBack()
    {
        QVERIFY(saveAll());
        QVERIFY(writeAll(path("2.png"), "edited by another program"));
        QVERIFY(QFile::remove(trashed("3.png")));
        const QByteArray gone = readAll(path("3.png"));

        QVERIFY(model->canUndoSave());
        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->errorMessage(), QStringLiteral("Put back 2 originals; 2 couldn’t be put "
                                                       "back."));
        QCOMPARE(model->skippedFiles(),
                 (QList<SkippedFile>{{path("2.png"), Sentences::changedSinceSavedReason()},
                                     {path("3.png"), Sentences::originalGoneFromTrashReason()}}));
        QVERIFY(!model->notice());
        for (const char* name : {"1.png", "4.png"})
            QCOMPARE(readAll(path(name)), originals[QString::fromLatin1(name)]);
        QCOMPARE(readAll(path("2.png")), QByteArray("edited by another program"));
        QCOMPARE(readAll(trashed("2.png")), originals[QStringLiteral("2.png")]);
        QCOMPARE(readAll(path("3.png")), gone);
        QVERIFY(!model->items()[0].saved);
        QVERIFY(model->items()[1].saved);
        QVERIFY(model->items()[2].saved);
        QVERIFY(!model->items()[3].saved);
        QVERIFY(!model->canUndoSave());
        QVERIFY(!model->undoIsSaveAll());
    }

    // The step is the Save All's until it is undone: a save after it comes
    // back first, and an item removed leaves the rest of the step.
    void laterStepsComeFirst()
    {
        model.emplace(&dialogs);
        QVERIFY(ModelFixtures::open(*model, {path("1.png"), path("2.png"), path("3.png")}));
        QVERIFY(saveAll());
        QVERIFY(ModelFixtures::open(*model, {path("4.png")}));
        model->select(model->items()[3].id);
        QVERIFY(ModelFixtures::saveOverOriginal(*model));
        QVERIFY(!model->undoIsSaveAll());
        model->remove(model->items()[0].id);

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(readAll(path("4.png")), originals[QStringLiteral("4.png")]);
        QCOMPARE(model->notice(), QStringLiteral("Restored “4.png”."));
        QVERIFY(model->undoIsSaveAll());

        model->undoSave();
        QVERIFY(ModelFixtures::waitForSaves(*model));
        QCOMPARE(model->notice(), QStringLiteral("Put back 2 originals."));
        for (const char* name : {"2.png", "3.png"})
            QCOMPARE(readAll(path(name)), originals[QString::fromLatin1(name)]);
        QCOMPARE(QImage(path("1.png")).size(), kArt.size());
        QCOMPARE(trashFiles(), QStringList{QStringLiteral("1.png")});
        QVERIFY(!model->canUndoSave());
    }

    void sentence_data()
    {
        QTest::addColumn<int>("putBack");
        QTest::addColumn<int>("notPutBack");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("one") << 1 << 0 << "Put back 1 original.";
        QTest::newRow("some not") << 287 << 3 << "Put back 287 originals; 3 couldn’t be put back.";
        QTest::newRow("none") << 0 << 2 << "2 couldn’t be put back.";
    }

    void sentence()
    {
        QFETCH(int, putBack);
        QFETCH(int, notPutBack);
        QFETCH(QString, sentence);
        QCOMPARE(Sentences::putBackAll(putBack, notPutBack), sentence);
    }

private:
    QString path(const char* name) const { return dir->filePath(QString::fromLatin1(name)); }
    QStringList paths() const
    {
        return {path("1.png"), path("2.png"), path("3.png"), path("4.png")};
    }
    bool saveAll()
    {
        model->saveAllOverOriginals();
        return QTest::qWaitFor([&] { return !model->saveAllProgress() && !model->saving(); },
                               60000);
    }

    const ProgramTexts texts;
    std::optional<QTemporaryDir> dir;
    QMap<QString, QByteArray> originals;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(UndoSaveAllTest)
#include "UndoSaveAllTest.moc"
