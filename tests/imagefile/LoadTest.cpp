#include "ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <zlib.h>

namespace {

QByteArray pngChunk(const QByteArray& type, const QByteArray& body)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(body.size()), chunk.data());
    const QByteArray typed = type + body;
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))),
        crc.data());
    return chunk + typed + crc;
}

// The signature and an IHDR for width × height 8-bit RGBA pixels. On its
// own, enough for a decoder to size the image, far too little to decode it.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray body(13, '\0');
    qToBigEndian(width, body.data());
    qToBigEndian(height, body.data() + 4);
    body[8] = 8; // bit depth
    body[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", body);
}

// A complete, valid PNG of width × height transparent pixels, height a
// multiple of 64. Every row is the same, so the image data is one deflate
// block for 64 rows, ended by a full flush (which makes it stand alone and
// byte-aligned), written height / 64 times: a file of about a thousandth of
// the image's size, made in milliseconds however large the image.
QByteArray transparentPng(quint32 width, quint32 height)
{
    constexpr quint32 kBandRows = 64;
    const QByteArray band(qsizetype(1 + 4 * qsizetype(width)) * kBandRows, '\0');
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    QByteArray first(qsizetype(deflateBound(&stream, uLong(band.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(band.constData()));
    stream.avail_in = uInt(band.size());
    stream.next_out = reinterpret_cast<Bytef*>(first.data());
    stream.avail_out = uInt(first.size());
    const bool flushed = deflate(&stream, Z_FULL_FLUSH) == Z_OK && stream.avail_in == 0;
    first.truncate(qsizetype(stream.total_out));
    QByteArray last(64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(last.data());
    stream.avail_out = uInt(last.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    last.truncate(qsizetype(stream.total_out) - first.size());
    const uLong bandChecksum = stream.adler;
    deflateEnd(&stream);
    if (!flushed || !finished)
        return {};

    // The zlib header, the band's block again and again, then the final
    // empty block with the checksum of all the rows.
    const QByteArray block = first.mid(2);
    QByteArray data = first.left(2);
    uLong checksum = adler32(0, nullptr, 0);
    for (quint32 row = 0; row < height; row += kBandRows) {
        data += block;
        checksum = adler32_combine(checksum, bandChecksum, z_off_t(band.size()));
    }
    data += last.left(last.size() - 4);
    QByteArray trailer(4, '\0');
    qToBigEndian(quint32(checksum), trailer.data());
    data += trailer;
    return pngHeader(width, height) + pngChunk("IDAT", data) + pngChunk("IEND", {});
}
} // namespace

class LoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void typeFromContent_data()
    {
        QTest::addColumn<QByteArray>("qtFormat");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("png") << QByteArray("png") << "a.png"
                             << "public.png";
        QTest::newRow("jpeg") << QByteArray("jpeg") << "a.jpg"
                              << "public.jpeg";
        QTest::newRow("tiff") << QByteArray("tiff") << "a.tif"
                              << "public.tiff";
        QTest::newRow("bmp") << QByteArray("bmp") << "a.bmp"
                             << "com.microsoft.bmp";
        QTest::newRow("webp") << QByteArray("webp") << "a.webp"
                              << "org.webmproject.webp";
        QTest::newRow("jpeg named png") << QByteArray("jpeg") << "b.png"
                                        << "public.jpeg";
        QTest::newRow("png named jpg") << QByteArray("png") << "b.jpg"
                                       << "public.png";
        QTest::newRow("webp named gif") << QByteArray("webp") << "b.gif"
                                        << "org.webmproject.webp";
        // A format outside the table: the extension decides, then PNG.
        QTest::newRow("ppm named tif") << QByteArray("ppm") << "c.tif"
                                       << "public.tiff";
        QTest::newRow("ppm named upper-case TIF") << QByteArray("ppm") << "c.TIF"
                                                  << "public.tiff";
        QTest::newRow("ppm, unknown extension") << QByteArray("ppm") << "c.foo"
                                                << "public.png";
        QTest::newRow("ppm, no extension") << QByteArray("ppm") << "noext"
                                           << "public.png";
    }

    void typeFromContent()
    {
        QFETCH(QByteArray, qtFormat);
        QFETCH(QString, fileName);
        QFETCH(QString, identifier);
        const QString path = dir.filePath(fileName);
        const QImage source = ImageFixtures::sample(9, 7);
        QVERIFY(ImageFixtures::write(source, path, qtFormat.constData()));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->type.identifier(), identifier);
        QCOMPARE(loaded->image.size(), source.size());
    }

    void unreadableFilesGiveNone_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text named png") << "notes.png" << QByteArray("just some text\n");
        QTest::newRow("empty file") << "empty.jpg" << QByteArray();
        QTest::newRow("truncated png") << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }

    void unreadableFilesGiveNone()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        const QString path = dir.filePath(fileName);
        QVERIFY(ImageFixtures::writeAll(path, content));
        QVERIFY(!ImageFile::load(path));
    }

    void missingFileAndFolderGiveNone()
    {
        QVERIFY(!ImageFile::load(dir.filePath("nothing-here.png")));
        QVERIFY(!ImageFile::load(dir.path()));
    }

    void pixelsArriveUnchanged()
    {
        const QString path = dir.filePath("exact.png");
        const QImage source = ImageFixtures::sample(16, 12);
        QVERIFY(ImageFixtures::write(source, path, "png"));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.convertToFormat(QImage::Format_ARGB32), source);
    }

    void recordedRotationIsUndone()
    {
        // TIFF records the orientation as a tag instead of turning the pixels.
        const QString path = dir.filePath("turned.tif");
        QImageWriter writer(path, "tiff");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(ImageFixtures::sample(8, 4)));
        QImageReader raw(path);
        raw.setAutoTransform(false);
        QCOMPARE(raw.size(), QSize(8, 4));

        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.size(), QSize(4, 8));
    }

    void largePhotoOpens()
    {
        // 50 megapixels: beyond Qt's default decode limit.
        const QString path = dir.filePath("large.png");
        QImage large(8660, 5774, QImage::Format_RGB32);
        large.fill(Qt::darkCyan);
        QVERIFY(ImageFixtures::write(large, path, "png"));
        large = QImage();
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QCOMPARE(loaded->image.size(), QSize(8660, 5774));
    }

    // The fixture itself decodes: the limit alone refuses the real image.
    void transparentPngFixtureDecodes()
    {
        QImage image;
        QVERIFY(image.loadFromData(transparentPng(300, 128), "png"));
        QCOMPARE(image.size(), QSize(300, 128));
        QCOMPARE(image.pixelColor(299, 127).alpha(), 0);
    }

    void overLimitImageIsRefusedWithoutDecoding()
    {
        // A real PNG of 16384 × 16448 pixels, 1028 MB as 32-bit pixels: just
        // over the 1024 MB limit, and it would decode without one.
        const QString path = dir.filePath("huge.png");
        const QByteArray huge = transparentPng(16384, 16448);
        QVERIFY(!huge.isEmpty());
        QVERIFY(ImageFixtures::writeAll(path, huge));
        QVERIFY(!ImageFile::load(path));

        QVERIFY(ImageFixtures::writeAll(path, pngHeader(0x7fffffff, 0x7fffffff)));
        QVERIFY(!ImageFile::load(path));
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(LoadTest)
#include "LoadTest.moc"
