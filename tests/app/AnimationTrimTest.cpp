// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;

class AnimationTrimTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(AnimationFixtures::writeSamples(dir->path()));
    }

    void animationIsNeverCutToOneFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("webp") << "a.webp";
    }

    void animationIsNeverCutToOneFrame()
    {
        QFETCH(QString, name);
        const QByteArray before = ImageFixtures::readAll(path(name));
        const Run run = trimlet({"--trim", "--in-place", name}, dir->path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err,
                 name + QStringLiteral(": the image has 4 frames and they can’t all be written\n"));
        QCOMPARE(ImageFixtures::readAll(path(name)), before);
    }

    void inPlaceKeepsEveryFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("gif") << "a.gif";
    }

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
