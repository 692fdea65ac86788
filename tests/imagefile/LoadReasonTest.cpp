// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "SystemFixtures.h"
#include "TestRunner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Makes one file for each way a load is expected to fail, loads it with ImageFile::load and
// compares the Failure that comes back. The table pairs a setup word with the expected kind and
// reason, and reasons() turns that word into something on disk. Refused permission has its own
// test, because its steps depend on the user running it. The declaration here lets QTest keep a
// Failure::Kind in a data column.
Q_DECLARE_METATYPE(Failure::Kind)

using Kind = Failure::Kind;

// Why a file did not become an image, as the command line reports it.
class LoadReasonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reasons_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << Kind::Missing << "no such file";
        QTest::newRow("folder") << "folder" << Kind::Unreadable << "unreadable: is a directory";
        QTest::newRow("text") << "text" << Kind::NotAnImage << "not an image";
        QTest::newRow("cut off") << "cut" << Kind::Damaged << "damaged or incomplete image";
        QTest::newRow("over the limit")
            << "huge" << Kind::TooLarge << "larger than the decode limit";
        // A trillion pixels: the byte count overflows 32 bits.
        QTest::newRow("size overflows")
            << "overflow" << Kind::TooLarge << "larger than the decode limit";
    }

    void reasons()
    {
        QFETCH(QString, setup);
        QFETCH(Kind, kind);
        QFETCH(QString, reason);
        // A new folder for each row, so the directory one row makes as x.png is not in the way of
        // the next row's file.
        QTemporaryDir dir;
        const QString path = dir.filePath("x.png");
        // "missing" matches no branch, so nothing is made at path.
        if (setup == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("x.png"));
        } else if (setup == "text") {
            QVERIFY(ImageFixtures::writeAll(path, "no image"));
        } else if (setup == "cut") {
            QVERIFY(ImageFixtures::write(ImageFixtures::sample(40, 30), path, "png"));
            // 60 bytes keep the 8-byte signature and the 25-byte IHDR chunk, so the size can still
            // be read but the file ends early.
            QVERIFY(ImageFixtures::writeAll(path, ImageFixtures::readAll(path).left(60)));
        } else if (setup == "huge") {
            // 1.6 billion pixels still fit a signed 32-bit count, but at 4 bytes each they need
            // 6.4 GB.
            QVERIFY(ImageFixtures::writeAll(path, ImageFixtures::pngClaiming(40000, 40000)));
        } else if (setup == "overflow") {
            QVERIFY(ImageFixtures::writeAll(path, ImageFixtures::pngClaiming(1000000, 1000000)));
        }
        const auto result = ImageFile::load(path);
        QVERIFY(!result);
        QCOMPARE(result.error().kind(), kind);
        QCOMPARE(result.error().reason(), reason);
    }

    void unreadableSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.png");
        QVERIFY(ImageFixtures::write(ImageFixtures::sample(4, 4), path, "png"));
        QVERIFY(QFile::setPermissions(path, {}));
        if (!SystemFixtures::isRoot()) {
            const auto result = ImageFile::load(path);
            QVERIFY(!result);
            QCOMPARE(result.error().reason(), QStringLiteral("unreadable: permission denied"));
            return;
        }
        // Root reads anything; a user who owns nothing here does not.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        // The lambda answers with a number, not a QVERIFY: 0 for the expected refusal, 1 for
        // anything else.
        const int status = SystemFixtures::inChild(
            [&path] {
                const auto result = ImageFile::load(path);
                return !result && result.error().reason() == "unreadable: permission denied" ? 0
                                                                                             : 1;
            },
            SystemFixtures::kNobody);
        QCOMPARE(status, 0);
    }
};

TRIMLET_TEST(LoadReasonTest)
#include "LoadReasonTest.moc"
