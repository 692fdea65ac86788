// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamageFixtures.h"
#include "engine/CropEngine.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

// Feeds image files to ImageFile::load and checks that whole ones are accepted and damaged ones
// refused. Each test is a pair: Qt runs the _data function first to fill a table, then the
// function of the same name once per row. A row carries a file's bytes and its name, and the test
// writes them into a temporary directory and loads them from that path, so reading goes through a
// real file. The samples come from DamageFixtures: used as they are, cut at several lengths, or
// with a few bytes overwritten. The metatype declaration lets a Keep value be a table column.
Q_DECLARE_METATYPE(ImageFile::Keep)

// A file cut short is never taken for a whole image, in any format, any
// frame or any page; the same file whole still reads with all of them.
class DamagedFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeFileReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("images");
        for (const DamageFixtures::Sample& sample : DamageFixtures::samples())
            QTest::newRow(qPrintable(sample.name)) << sample.bytes << sample.name << sample.images;
    }

    void wholeFileReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, images);
        // A sample without bytes still has its row, so the format is reported as skipped instead
        // of silently missing from the results.
        if (bytes.isEmpty())
            QSKIP("this machine cannot write the format");
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path);
        // error() is asked for only when the load failed, as the macro may build its message on
        // success too.
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().reason()));
        // An animation is counted by its decoded frames, anything else by its page count, so the
        // images column means either one.
        const int read = loaded->source.animation.isAnimated() ? int(loaded->frames.size())
                                                               : loaded->source.pageCount;
        QCOMPARE(read, images);
        // Where the format keeps pixels exactly, the artwork is where it was.
        if (name.endsWith(".png") || name.endsWith(".bmp") || name.endsWith(".tif")) {
            // A right count could still come with wrong pixels; finding the artwork's exact
            // rectangle shows that they were decoded in place.
            const auto profile = CropEngine::Profile::fromImage(loaded->image);
            QVERIFY(profile);
            QCOMPARE(CropEngine::keptRect(*profile, 5, 0), QRectF(DamageFixtures::kArt));
        }
    }

    void cutFileIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<ImageFile::Keep>("keep");
        for (const DamageFixtures::Sample& sample : DamageFixtures::samples()) {
            for (const DamageFixtures::Cut& cut : DamageFixtures::cuts()) {
                // Cutting an empty sample leaves it empty, so the test body still skips it.
                const QByteArray bytes = sample.bytes.left(cut.length(sample.bytes.size()));
                QTest::addRow("%s, %s", qPrintable(sample.name), cut.name)
                    << bytes << sample.name << ImageFile::Keep::Nothing;
                // Every format gets this row, not just JPEG: asking to keep the blocks must not
                // let a cut file through.
                QTest::addRow("%s, %s, keeping JPEG blocks", qPrintable(sample.name), cut.name)
                    << bytes << sample.name << ImageFile::Keep::JpegBlocks;
            }
        }
    }

    void cutFileIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(ImageFile::Keep, keep);
        if (bytes.isEmpty())
            QSKIP("this machine cannot write the format");
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path, keep);
        QVERIFY2(!loaded, "a file cut short was read as whole");
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
        // The exact text is compared, so rewording the message means changing it here too.
        QCOMPARE(loaded.error().reason(), QStringLiteral("damaged or incomplete image"));
    }

    // Damage inside a file of the whole length: a header that claims more
    // than the file holds, a block that runs past the end, a trailer lost.
    void alteredFileIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QList<DamageFixtures::Sample> samples = DamageFixtures::samples();
        const auto sample = [&samples](const QString& name) {
            for (const DamageFixtures::Sample& s : samples) {
                if (s.name == name)
                    return s.bytes;
            }
            return QByteArray();
        };
        // Takes the bytes by value, so the change lands in a copy and one sample can serve several
        // rows.
        const auto setByte = [](QByteArray bytes, qsizetype at, char value) {
            bytes[at] = value;
            return bytes;
        };
        // A BMP's height is the 32-bit field at 22.
        const QByteArray bmp = sample("picture.bmp");
        QByteArray taller = bmp;
        qToLittleEndian<qint32>(DamageFixtures::kSize.height() * 2, taller.data() + 22);
        QTest::newRow("bmp, taller than its pixels") << taller << "picture.bmp";
        QByteArray tallerTopDown = bmp;
        // A negative height marks a BMP stored from the top row down, so the same excess is tried
        // in both row orders.
        qToLittleEndian<qint32>(-DamageFixtures::kSize.height() * 2, tallerTopDown.data() + 22);
        QTest::newRow("bmp, taller than its pixels, top row first")
            << tallerTopDown << "picture.bmp";
        const QByteArray rle = sample("run-length.bmp");
        QTest::newRow("run-length bmp, its end of bitmap an end of line")
            << setByte(rle, rle.size() - 1, 0) << "run-length.bmp";
        // The GIF ends with its last image's block terminator and the trailer.
        const QByteArray gif = sample("animation.gif");
        // The terminator's 0 becomes a sub-block length of 64, with only the one trailer byte left
        // to follow it.
        QTest::newRow("gif, its last sub-block past the end")
            << setByte(gif, gif.size() - 2, 0x40) << "animation.gif";
        QTest::newRow("gif, its trailer lost")
            << setByte(gif, gif.size() - 1, 0) << "animation.gif";
    }

    void alteredFileIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path);
        QVERIFY2(!loaded, "a damaged file was read as whole");
        // Only the kind is compared here, so these rows don't depend on the wording of the reason.
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
    }
};

TRIMLET_TEST(DamagedFileTest)
#include "DamagedFileTest.moc"
