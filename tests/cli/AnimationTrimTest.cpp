// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CliFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace CliFixtures;

// Checks that an animation is cut to one rectangle shared by its frames, in the written file and
// in the JSON report. The samples are written anew for each row, since an in-place run changes
// them.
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

    void inPlaceKeepsEveryFrame_data() { AnimationFixtures::addSampleRows(); }

    void inPlaceKeepsEveryFrame()
    {
        QFETCH(QString, name);
        const Run run = trimlet({"--trim", "--in-place", name}, dir->path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, name + QStringLiteral(": 40x30 -> 28x21+4+3 (4 frames)\n"));
        // The shared rectangle is the union of the frames' artwork, 28x21 at 4, 3; cutting each
        // frame to its own bounds would shift the frames against each other.
        const QRect united = AnimationFixtures::sampleUnion();
        // An empty text means that the animations match; otherwise it becomes the failure message.
        const QString difference = AnimationFixtures::difference(
            AnimationFixtures::read(path(name)),
            AnimationFixtures::cropped(AnimationFixtures::sample(), united));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void jsonSaysHowManyFrames()
    {
        const Run run = trimlet({"--trim", "--json", "--dry-run", "a.webp"}, dir->path());
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        // Text that does not parse gives an empty object, so this check names the real cause
        // before the fields are compared.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.value("outcome"), QJsonValue("trimmed"));
        QCOMPARE(object.value("frames"), QJsonValue(4));
        QCOMPARE(object.value("kept"),
                 QJsonValue(QJsonObject{{"x", 4}, {"y", 3}, {"width", 28}, {"height", 21}}));
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
};

TRIMLET_TEST(AnimationTrimTest)
#include "AnimationTrimTest.moc"
