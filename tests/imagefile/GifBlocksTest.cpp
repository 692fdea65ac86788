// SPDX-License-Identifier: GPL-3.0-or-later
#include "gif/GifBlocks.h"

#include "AnimationFixtures.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

using ImageFile::GifBlocks::walk;

namespace {

// A GIF89a of a 1 × 1 screen with a global table of two colours, then the
// blocks given, then the trailer.
QByteArray gifOf(const QByteArray& blocks)
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) +
           QByteArray("\x00\x00\x00\xff\xff\xff", 6) + blocks + '\x3b';
}

// A control extension with a delay in hundredths of a second.
QByteArray control(int hundredths, bool transparent = false)
{
    return QByteArray("\x21\xf9\x04", 3) + char(transparent ? 1 : 0) + char(hundredths & 0xff) +
           char(hundredths >> 8) + QByteArray("\x00\x00", 2);
}

// One 1 × 1 image: descriptor, code size, one sub-block and its terminator.
const QByteArray kImage("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);

} // namespace

class GifBlocksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void delaysAreTheFilesOwn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("short delays") << gifOf(control(0) + kImage + control(1) + kImage +
                                               control(2) + kImage + control(10) + kImage)
                                      << QList<int>{0, 10, 20, 100};
        QTest::newRow("an image without a control extension")
            << gifOf(control(5) + kImage + kImage) << QList<int>{50, -1};
        QTest::newRow("the last of two control extensions")
            << gifOf(control(5) + control(7) + kImage) << QList<int>{70};
        QTest::newRow("a comment and an application extension between")
            << gifOf(control(3) + QByteArray("\x21\xfe\x02hi\x00", 6) +
                     QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19) + kImage)
            << QList<int>{30};
    }

    void delaysAreTheFilesOwn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, delays);
        const auto walked = walk(bytes);
        QVERIFY(walked.whole);
        QCOMPARE(walked.delays, delays);
    }

    void transparencyIsSeen()
    {
        QVERIFY(!walk(gifOf(control(0) + kImage)).transparent);
        QVERIFY(walk(gifOf(control(0, true) + kImage)).transparent);
    }

    // Cut anywhere before its trailer, a file is not whole; what comes after
    // the trailer does not matter.
    void everyCutIsSeen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.gif");
        QVERIFY(AnimationFixtures::writeGif(path, AnimationFixtures::sample()));
        const QByteArray bytes = ImageFixtures::readAll(path);
        const auto whole = walk(bytes);
        QVERIFY(whole.whole);
        QCOMPARE(whole.images(), 4);
        for (qsizetype length = 0; length < bytes.size(); ++length)
            QVERIFY2(!walk(bytes.first(length)).whole, qPrintable(QString::number(length)));
        QVERIFY(walk(bytes + "junk").whole);
    }

    void damageIsSeen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray image = gifOf(kImage);
        QByteArray longBlock = image;
        longBlock[image.size() - 5] = '\x09'; // the data sub-block's length
        QTest::newRow("a sub-block past the end") << longBlock;
        QByteArray noTerminator = image;
        noTerminator.remove(image.size() - 2, 1);
        QTest::newRow("no block terminator") << noTerminator;
        QTest::newRow("an unknown block") << gifOf(kImage + '\x00');
        QTest::newRow("not a GIF") << QByteArray("GIF90a") + image.sliced(6);
    }

    void damageIsSeen()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!walk(bytes).whole);
    }

    // A reader's delay stays only where the file has none of its own.
    void takeDelaysKeepsTheReadersForImagesWithout()
    {
        const auto walked = walk(gifOf(control(0) + kImage + kImage));
        QList<int> delays{100, 100};
        ImageFile::GifBlocks::takeDelays(walked, delays);
        QCOMPARE(delays, (QList<int>{0, 100}));
    }
};

TRIMLET_TEST(GifBlocksTest)
#include "GifBlocksTest.moc"
