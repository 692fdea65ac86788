// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnimationFixtures.h"
#include "CropModel.h"
#include "ImageFixtures.h"
#include "ModelFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

class AnimationSavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        dir.emplace();
        QVERIFY(dir->isValid());
        QVERIFY(AnimationFixtures::writeSamples(dir->path()));
        dialogs = FakeDialogs();
        model.emplace(&dialogs);
    }

    void animationIsNeverCutToOneFrame_data() { AnimationFixtures::addSampleRows(); }

    void animationIsNeverCutToOneFrame()
    {
        QFETCH(QString, name);
        const QByteArray before = ImageFixtures::readAll(path(name));
        QVERIFY(ModelFixtures::open(*model, {path(name)}));
        QVERIFY(model->willTrim());
        model->saveOverOriginal();
        QCOMPARE(model->errorMessage(),
                 QStringLiteral("“%1” has 4 frames and they can’t all be written, so it was "
                                "not saved.")
                     .arg(name));
        QVERIFY(!model->saveConfirmation());
        QVERIFY(!model->items().first().saved);
        QCOMPARE(ImageFixtures::readAll(path(name)), before);
    }

private:
    QString path(const QString& name) const { return dir->filePath(name); }

    std::optional<QTemporaryDir> dir;
    FakeDialogs dialogs;
    std::optional<CropModel> model;
};

TRIMLET_TEST(AnimationSavingTest)
#include "AnimationSavingTest.moc"
