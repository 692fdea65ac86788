// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/ImageFile.h"
#include "imagefile/JpegCrop.h"
#include "imagefile/StripSink.h"
#include "ImageFixtures.h"
#include "jpeg/JpegErrors.h"
#include "JpegFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using JpegFixtures::Encoding;
using JpegFixtures::encoding;

// Counts the rows it is given and keeps none.
class CountingSink : public ImageFile::StripSink
{
public:
    bool needsEdgeRows() const override { return false; }
    bool start(QSize, const QImage&, const QImage&) override { return true; }
    bool take(const QImage& strip) override
    {
        rows += strip.height();
        return true;
    }
    void finish(QImageIOHandler::Transformations) override { finished = true; }

    int rows = 0;
    bool finished = false;
};

// Where jpeg's last scan's coded data starts: after its SOS segment.
qsizetype lastScanData(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.lastIndexOf("\xff\xda");
    const int length = uchar(jpeg[sos + 2]) << 8 | uchar(jpeg[sos + 3]);
    return sos + 2 + length;
}

// jpeg with a restart marker written over two bytes halfway through its
// last scan's coded data: what a bad sector or a faulty copy leaves, the
// file's length unchanged.
QByteArray withMarkerInScan(const QByteArray& jpeg)
{
    const qsizetype start = lastScanData(jpeg);
    const qsizetype end = jpeg.size() - 2; // the end of image
    QByteArray damaged = jpeg;
    damaged.replace(start + (end - start) / 2, 2, QByteArray("\xff\xd3", 2));
    return damaged;
}

} // namespace

// The pixels of a JPEG whose coded data is corrupt are not the ones its
// author wrote: the file is damaged for every decode that reads it (the
// plain one, the one that keeps the blocks, the one into strips) and for
// the lossless crop that reads its blocks itself, while the same file
// whole reads in all of them.
class JpegDamageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void damagedEverywhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        const Encoding baseline = encoding([](Encoding& e) { e.size = QSize(96, 64); });
        const Encoding progressive = encoding([](Encoding& e) {
            e.size = QSize(96, 64);
            e.progressive = true;
        });
        const Encoding restarts = encoding([](Encoding& e) {
            e.size = QSize(96, 64);
            e.restartInterval = 2;
        });
        for (const auto& [name, e] :
             {std::pair{"baseline", baseline}, std::pair{"progressive", progressive},
              std::pair{"restart markers", restarts}}) {
            const QByteArray whole = JpegFixtures::encoded(e);
            QTest::addRow("%s, whole", name) << whole << false;
            QTest::addRow("%s, a marker in the coded data", name)
                << withMarkerInScan(whole) << true;
        }
        // Each scan is a pass over the whole picture: a few kilobytes of
        // empty scans can keep a large one decoding for minutes.
        using ImageFile::JpegErrors::kMaxScans;
        for (const auto& [scans, damaged] :
             {std::pair{kMaxScans, false}, std::pair{kMaxScans + 1, true}}) {
            QTest::addRow("%d scans", scans) << JpegFixtures::encoded(encoding([&](Encoding& e) {
                e.size = QSize(32, 24);
                e.scans = scans;
            })) << damaged;
        }
    }

    void damagedEverywhere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto isDamaged = [](const Failure& failure) {
            return failure.kind() == Failure::Kind::Damaged &&
                   failure.reason() == QStringLiteral("damaged or incomplete image");
        };

        const auto plain = ImageFile::load(path);
        const auto keeping = ImageFile::load(path, ImageFile::Keep::JpegBlocks);
        CountingSink sink;
        const auto stripped = ImageFile::load(path, ImageFile::Keep::JpegBlocks, &sink);
        const auto cropped = ImageFile::JpegCrop::crop(bytes, QRect(8, 8, 16, 10));
        if (!damaged) {
            QVERIFY(plain);
            QVERIFY(keeping);
            QVERIFY(stripped);
            QVERIFY(sink.finished);
            QVERIFY(cropped);
            return;
        }
        QVERIFY2(!plain, "read as whole");
        QVERIFY(isDamaged(plain.error()));
        QVERIFY2(!keeping, "read as whole, keeping the blocks");
        QVERIFY(isDamaged(keeping.error()));
        QVERIFY2(!stripped, "read as whole, into strips");
        QVERIFY(isDamaged(stripped.error()));
        QVERIFY(!sink.finished);
        QVERIFY2(!cropped, "cropped as whole");
        QVERIFY(isDamaged(cropped.error()));
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(JpegDamageTest)
#include "JpegDamageTest.moc"
