// SPDX-License-Identifier: GPL-3.0-or-later
#include "DamageFixtures.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <memory>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <tiffio.h>

namespace {

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Where the file's page (from 0) keeps its middle strip, and the offset of
// its directory.
struct PagePlaces
{
    quint64 stripOffset = 0;
    quint64 stripBytes = 0;
    quint64 directory = 0;
};

PagePlaces placesOf(const QByteArray& bytes, int page)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("places.tif");
    if (!ImageFixtures::writeAll(path, bytes))
        return {};
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path), "r"));
    if (!tiff || !TIFFSetDirectory(tiff.get(), tdir_t(page)))
        return {};
    const uint32_t middle = TIFFNumberOfStrips(tiff.get()) / 2;
    return {TIFFGetStrileOffset(tiff.get(), middle), TIFFGetStrileByteCount(tiff.get(), middle),
            TIFFCurrentDirOffset(tiff.get())};
}

// The middle half of page's middle strip overwritten, as a bad sector or a
// broken copy leaves it.
QByteArray stripOverwritten(QByteArray bytes, int page)
{
    const PagePlaces places = placesOf(bytes, page);
    for (quint64 i = places.stripBytes / 4; i < places.stripBytes * 3 / 4; ++i)
        bytes[qsizetype(places.stripOffset + i)] = char(0xff - (i * 37) % 64);
    return bytes;
}

// The little-endian directory at offset: its entry count, then 12 bytes an
// entry, then the next directory's offset.
qsizetype nextDirectoryField(const QByteArray& bytes, quint64 directory)
{
    const auto entries = qFromLittleEndian<quint16>(bytes.constData() + directory);
    return qsizetype(directory + 2 + 12 * quint64(entries));
}

qsizetype stripOffsetsField(const QByteArray& bytes, quint64 directory)
{
    const auto entries = qFromLittleEndian<quint16>(bytes.constData() + directory);
    for (quint16 i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory + 2 + 12 * quint64(i));
        if (qFromLittleEndian<quint16>(bytes.constData() + entry) == TIFFTAG_STRIPOFFSETS)
            return qsizetype(qFromLittleEndian<quint32>(bytes.constData() + entry + 8));
    }
    return -1;
}

// The last page's directory pointing at a next one past the end.
QByteArray chainPastTheEnd(QByteArray bytes)
{
    const qsizetype field = nextDirectoryField(bytes, placesOf(bytes, 2).directory);
    qToLittleEndian<quint32>(quint32(bytes.size() + 4096), bytes.data() + field);
    return bytes;
}

// Page 2's middle strip said to lie past the end of the file.
QByteArray stripPastTheEnd(QByteArray bytes)
{
    const PagePlaces places = placesOf(bytes, 1);
    const qsizetype offsets = stripOffsetsField(bytes, places.directory);
    const auto strips = qsizetype((DamageFixtures::kSize.height() + 15) / 16);
    qToLittleEndian<quint32>(quint32(bytes.size() + 4096),
                             bytes.data() + offsets + 4 * (strips / 2));
    return bytes;
}

} // namespace

// A TIFF is read only when every page is whole: each directory readable,
// each strip in the file, and each page's coded data decodes.
class TiffDamageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pages_data()
    {
        using DamageFixtures::tiffPages;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("damaged");
        const QByteArray plain = tiffPages(COMPRESSION_NONE);
        const QByteArray lzw = tiffPages(COMPRESSION_LZW);
        const QByteArray deflate = tiffPages(COMPRESSION_ADOBE_DEFLATE);
        QTest::newRow("uncompressed, whole") << plain << false;
        QTest::newRow("LZW, whole") << lzw << false;
        QTest::newRow("deflate, whole") << deflate << false;
        QTest::newRow("LZW, page 1 overwritten") << stripOverwritten(lzw, 0) << true;
        QTest::newRow("LZW, page 2 overwritten") << stripOverwritten(lzw, 1) << true;
        QTest::newRow("deflate, page 3 overwritten") << stripOverwritten(deflate, 2) << true;
        QTest::newRow("next directory past the end") << chainPastTheEnd(plain) << true;
        QTest::newRow("page 2's strip past the end") << stripPastTheEnd(plain) << true;
    }

    void pages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath("pages.tif");
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path);
        if (!damaged) {
            QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().reason()));
            QCOMPARE(loaded->source.pageCount, 3);
            return;
        }
        QVERIFY2(!loaded, "a damaged TIFF was read as whole");
        QCOMPARE(loaded.error().kind(), Failure::Kind::Damaged);
        QCOMPARE(loaded.error().reason(), QStringLiteral("damaged or incomplete image"));
    }
};

TRIMLET_TEST(TiffDamageTest)
#include "TiffDamageTest.moc"
