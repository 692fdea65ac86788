// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;

// Runs the program with --trim --in-place on one animated sample per data row, then reads the
// overwritten file back and compares it with the sample cropped in memory.
class AnimationTrimTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before every data row: emplace() deletes the last row's folder and makes a new one,
        // so a file overwritten in place never reaches the next row.
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(AnimationFixtures::writeSamples(dir->path()));
    }

    void inPlaceKeepsEveryFrame_data() { AnimationFixtures::addSampleRows(); }

    void inPlaceKeepsEveryFrame()
    {
        QFETCH(QString, name);
        const Run run = trimlet({"--trim", "--in-place", name}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QRect united = AnimationFixtures::sampleUnion();
        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(path(name)),
            AnimationFixtures::cropped(AnimationFixtures::sample(), united));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(AnimationTrimTest)
#include "AnimationTrimTest.moc"
