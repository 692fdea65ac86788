// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/DecodeCost.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

// Whatever a file's metadata claims, reading it costs little memory: a
// file that claims more than it holds is refused, and what it does hold is
// bounded. Each file is read in a fresh child process, whose peak resident
// memory (ru_maxrss) is measured around the read.

namespace {

constexpr const char* kChildFile = "TRIMLET_METADATA_MEMORY_FILE";
constexpr qint64 kMostGrowthKiB = 64 * 1024;

// A small PNG with chunks after its header.
QByteArray pngWith(const QByteArray& chunks)
{
    const QByteArray png = ImageFixtures::encodedByQt(ImageFixtures::sample(16, 16), "png");
    constexpr qsizetype kAfterHeader = 8 + 12 + 13;
    return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

// A small JPEG with a segment after its start marker.
QByteArray jpegWith(const QByteArray& segment)
{
    const QByteArray jpeg = ImageFixtures::encodedByQt(ImageFixtures::sample(16, 16), "jpeg");
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray zlibOf(const QByteArray& data)
{
    return qCompress(data, 9).mid(4); // qCompress puts the length first
}

qint64 peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class MetadataMemoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingCostsLittle_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QByteArray filler(1400, 'x');
        for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf"}) {
            QTest::addRow("PNG %s claiming 2 GB", type)
                << pngWith(ImageFixtures::pngChunk(type, "Comment" + QByteArray(1, '\0') + filler,
                                                   0x7fffffff))
                << "claim.png";
        }
        // Each inflates to just under libpng's limit for one chunk.
        QByteArray texts;
        const QByteArray inflated = zlibOf(QByteArray(7 << 20, 'a'));
        for (int i = 0; i < 40; ++i)
            texts += ImageFixtures::pngChunk("zTXt", "Comment" + QByteArray::number(i) +
                                                         QByteArray(2, '\0') + inflated);
        QTest::newRow("PNG of compressed texts") << pngWith(texts) << "texts.png";
        const QByteArray cut("\xff\xd8\xff\xe1\xff\xff"
                             "Exif\0\0II*\0",
                             16);
        QTest::newRow("JPEG APP1 past the end") << cut << "cut.jpg";
        // One IFD entry whose value claims 2 GB of ASCII.
        QByteArray exif(
            "Exif\0\0II*\0\x08\0\0\0\x01\0\x0e\x01\x02\0\xff\xff\xff\x7f\x1a\0\0\0\0\0\0\0", 32);
        QByteArray segment("\xff\xe1", 2);
        segment += char((exif.size() + 2) >> 8);
        segment += char((exif.size() + 2) & 0xff);
        QTest::newRow("JPEG Exif value claiming 2 GB") << jpegWith(segment + exif) << "exif.jpg";
    }

    void readingCostsLittle()
    {
        if (const QString path = qEnvironmentVariable(kChildFile); !path.isEmpty()) {
            // Qt, its plugins and the codecs are set up by a first read.
            QVERIFY(ImageFile::load(path + ".warm.png"));
            const qint64 before = peakKiB();
            ImageFile::trimCost(path);
            const auto result = ImageFile::load(path);
            const qint64 growth = peakKiB() - before;
            QVERIFY2(growth < kMostGrowthKiB, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
            if (!result) {
                QVERIFY(result.error().kind() == Failure::Kind::Damaged ||
                        result.error().kind() == Failure::Kind::TooLarge);
            }
            return;
        }
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        QVERIFY(
            ImageFile::save(ImageFixtures::sample(16, 16), path + ".warm.png", FileType::png()));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFile, path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"MetadataMemoryTest",
                     "readingCostsLittle:" + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardOutput().constData());
    }
};

TRIMLET_TEST(MetadataMemoryTest)
#include "MetadataMemoryTest.moc"
