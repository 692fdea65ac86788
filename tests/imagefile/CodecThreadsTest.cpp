// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <algorithm>
#include <latch>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#include <vector>

class CodecThreadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt makes a compiled-in plugin (HEIF, the GIF writer) the first time
    // anything asks for it, without a lock; threads asking at once each make
    // one and all but one are lost, which the asan preset's leak check
    // reports. Only a first use shows it, so it runs in a fresh process.
    void firstUseFromManyThreads()
    {
        if (!qEnvironmentVariableIsSet("TRIMLET_FIRST_USE_CHILD")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TRIMLET_FIRST_USE_CHILD", "1");
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {"CodecThreadsTest", "firstUseFromManyThreads"});
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAllStandardOutput().constData());
            return;
        }
        QTemporaryDir dir;
        const QImage image = ImageFixtures::sample(8, 8);
        constexpr int kThreads = 16;
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        std::vector<char> saved(kThreads, 0);
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                saved[i] = ImageFile::save(image, dir.filePath(QString::number(i) + ".png"),
                                           FileType::png())
                               .has_value();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(std::count(saved.begin(), saved.end(), 1), kThreads);
    }
};

TRIMLET_TEST(CodecThreadsTest)
#include "CodecThreadsTest.moc"
