// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageFixtures.h"
#include "model/MemoryBudget.h"
#include "ModelFixtures.h"
#include "SaveJob.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

// What a save on its worker reports when it cannot write: the reason, never
// "nothing to save" for a failure, and a source found changed there read
// again rather than written over.

using Kind = SaveJob::Outcome::Kind;
using Outcome = TrimPlan::Plan::Outcome;

Q_DECLARE_METATYPE(Kind)

namespace {

const QSize kSize{40, 30};
const QRect kArt{5, 4, 20, 10};

// A save of the file at path over itself with nothing held, as the window
// starts one for an item whose image is not in the cache.
SaveJob::Input saveOver(const QString& path, std::optional<FileIdentity> identity,
                        std::optional<TrimPlan::Plan> plan)
{
    SaveJob::Input input;
    input.sourcePath = path;
    input.identity = std::move(identity);
    input.plan = std::move(plan);
    input.path = path;
    input.mode = WriteMode::OverExisting;
    return input;
}

TrimPlan::Plan trimmedTo(QRect kept)
{
    TrimPlan::Plan plan;
    plan.outcome = Outcome::Trim;
    plan.kept = kept;
    return plan;
}

} // namespace

class SaveOutcomeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        path = dir->filePath("a.png");
    }

    // The file the window read does not decode on the worker: with the
    // plan made there (another background) or handed over.
    void failedDecodeSaysWhy_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::newRow("plan made on the worker") << false;
        QTest::newRow("plan handed over") << true;
    }

    void failedDecodeSaysWhy()
    {
        QFETCH(bool, planned);
        const QByteArray damaged("no picture in here");
        QVERIFY(ImageFixtures::writeAll(path, damaged));
        MemoryBudget budget(MemoryBudget::defaultCapacity());
        const auto input = saveOver(path, FileIdentity::of(path),
                                    planned ? std::optional(trimmedTo(kArt)) : std::nullopt);

        const SaveJob::Outcome outcome = SaveJob::run(input, budget);
        QCOMPARE(outcome.kind, Kind::Failed);
        QVERIFY2(!outcome.reason.isEmpty(), "a failure says why");
        QCOMPARE(ImageFixtures::readAll(path), damaged);
    }

    // Another program wrote the file after the window's check and before
    // the worker decoded it: its version is read for the item, not trimmed.
    void sourceChangedBeforeTheDecodeIsReadAgain()
    {
        QVERIFY(ModelFixtures::writeFramed(path, kSize, kArt));
        const auto before = FileIdentity::withDigest(path);
        QVERIFY(ModelFixtures::writeFramed(dir->filePath("b.png"), {50, 30}, {1, 1, 8, 8}));
        const QByteArray theirs = ImageFixtures::readAll(dir->filePath("b.png"));
        QVERIFY(ImageFixtures::writeAll(path, theirs));
        MemoryBudget budget(MemoryBudget::defaultCapacity());

        const SaveJob::Outcome outcome =
            SaveJob::run(saveOver(path, before, trimmedTo(kArt)), budget);
        QCOMPARE(outcome.kind, Kind::ChangedOnDisk);
        QVERIFY(outcome.read);
        QCOMPARE(outcome.read->profile.width(), 50);
        QVERIFY2(outcome.decoded.isNull(), "their pixels are not taken for ours");
        QCOMPARE(ImageFixtures::readAll(path), theirs);
    }

    // A plan that keeps nothing a save can write: why, or nothing to save.
    void planThatKeepsNothing_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << int(Outcome::Refused) << int(Kind::Failed)
                                 << "the area is not inside the image";
        QTest::newRow("no artwork")
            << int(Outcome::NoArtwork) << int(Kind::NothingToSave) << QString();
    }

    void planThatKeepsNothing()
    {
        QFETCH(int, outcome);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QVERIFY(ModelFixtures::writeFramed(path, kSize, kArt));
        const QByteArray bytes = ImageFixtures::readAll(path);
        TrimPlan::Plan plan;
        plan.outcome = Outcome(outcome);
        plan.reason = reason;
        MemoryBudget budget(MemoryBudget::defaultCapacity());

        const SaveJob::Outcome result =
            SaveJob::run(saveOver(path, FileIdentity::of(path), plan), budget);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.reason, reason);
        QCOMPARE(ImageFixtures::readAll(path), bytes);
    }

private:
    std::optional<QTemporaryDir> dir;
    QString path;
};

TRIMLET_TEST(SaveOutcomeTest)
#include "SaveOutcomeTest.moc"
