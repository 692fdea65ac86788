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

    void animationIsNeverCutToOneFrame_data() { AnimationFixtures::addSampleRows(); }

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

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(AnimationTrimTest)
#include "AnimationTrimTest.moc"
