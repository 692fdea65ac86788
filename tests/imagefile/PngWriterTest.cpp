// SPDX-License-Identifier: GPL-3.0-or-later
#include "png/PngWriter.h"

#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "png/PngDecode.h"
#include "png/PngDeflate.h"
#include "TestRunner.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <zlib.h>

using ImageFile::PngDeflate::kPieceBytes;
using ImageFile::PngDeflate::kSplitFrom;
using ImageFile::PngWriter::Deflate;
using ImageFile::PngWriter::RowFilter;

// Encodes generated images with PngWriter and holds the result against the source pixels and
// against Qt's own PNG writer. Small helpers make the images, place them in shared memory, and
// take the PNG bytes apart into chunks and row filters. With adaptive filters the whole file must
// equal Qt's; with the Up filter that a save uses, only the pixel data may differ. Layouts that
// PngWriter doesn't handle must come out of ImageFile::encode exactly as Qt writes them.
Q_DECLARE_METATYPE(QImage::Format)

namespace {

constexpr int kWidth = 37;

// Every layout the writer handles itself.
constexpr std::pair<const char*, QImage::Format> kLayouts[] = {
    {"grey", QImage::Format_Grayscale8}, {"grey 16", QImage::Format_Grayscale16},
    {"rgb", QImage::Format_RGB32},       {"rgba", QImage::Format_ARGB32},
    {"rgb 16", QImage::Format_RGBX64},   {"rgba 16", QImage::Format_RGBA64},
};
constexpr int kHeight = 23;

// Values on every bit of every channel, alpha from clear to opaque, and
// colour under clear pixels, which an unpremultiplied file keeps.
QImage sample(QImage::Format format)
{
    QImage image(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The product wraps to 16 bits, which scatters the values: x = 1, y = 0, k = 0 gives
            // 14072063, stored as 47359. The largest product, about 1.19 billion, still fits in an
            // int.
            const auto level = [&](int k) { return quint16((x * 1777 + y * 3931 + k) * 7919); };
            // Every fifth column has zero alpha but keeps its colour. Elsewhere the low byte of
            // the 16-bit alpha is set, so it is never zero there.
            image.setPixelColor(x, y,
                                QColor::fromRgba64(level(0), level(11), level(23),
                                                   x % 5 == 0 ? 0 : level(37) | 0x00ff));
        }
    }
    return image;
}

// The same pixels seen through a wider image's rows, as a crop that shares
// its image's memory is.
QImage sharingRows(const QImage& image)
{
    static QImage wide; // keeps the memory the view points into
    // The view starts at column 5 of row 1, which leaves foreign pixels on all four sides.
    // Assigning here frees the memory of the previous call, so an earlier view must no longer be
    // in use.
    wide = QImage(image.width() + 9, image.height() + 2, image.format());
    wide.fill(0);
    // Copies each row with its padding of at most 3 bytes, which lands in the 4 spare columns on
    // the right. For 8-bit grey that is 5 + 40 = 45 bytes of the 46 pixels in a wide row.
    for (int y = 0; y < image.height(); ++y)
        memcpy(wide.scanLine(y + 1) + 5 * image.depth() / 8, image.constScanLine(y),
               std::size_t(image.bytesPerLine()));
    // This constructor wraps the memory without copying it and takes the wide image's stride, so
    // the view's rows don't follow one another directly.
    QImage view(wide.constScanLine(1) + 5 * image.depth() / 8, image.width(), image.height(),
                wide.bytesPerLine(), image.format());
    // An image built over foreign memory starts without a colour space, so it has to be set again
    // for the view to match.
    view.setColorSpace(image.colorSpace());
    return view;
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Counts only the bytes of real pixels. Padding is undefined, and a shared view has other
    // pixels there, so comparing whole rows would fail for equal images. It needs formats whose
    // pixels are whole bytes.
    const std::size_t rowBytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        if (memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    }
    return true;
}

QByteArray qtPng(const QImage& image)
{
    return ImageFixtures::encodedByQt(image, "png");
}

struct Chunk
{
    QByteArray type;
    QByteArray data;
};

QList<Chunk> chunksOf(const QByteArray& png)
{
    QList<Chunk> chunks;
    // Starts after the 8-byte signature. Each chunk has 12 bytes besides its data: length, type
    // and checksum, the last of which is skipped unchecked. A first chunk with 13 bytes of data
    // puts the next at 8 + 12 + 13 = 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// The IDAT data inflated by zlib, its checksum checked; empty when zlib
// refuses it or it holds other than rows rows of rowBytes.
QByteArray filteredRows(const QByteArray& png, qsizetype rowBytes, int rows)
{
    QByteArray deflated;
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.type == "IDAT")
            deflated += chunk.data;
    }
    QByteArray raw((rowBytes + 1) * rows + 1, '\0');
    uLongf size = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(deflated.constData()),
                   uLong(deflated.size())) != Z_OK ||
        qsizetype(size) != raw.size() - 1)
        return {};
    raw.chop(1);
    return raw;
}

// The filter type at the start of every row, from the inflated IDAT data.
QList<int> rowFilters(const QByteArray& png, int rowBytes, int rows)
{
    const QByteArray raw = filteredRows(png, rowBytes, rows);
    if (raw.isEmpty())
        return {};
    QList<int> filters;
    for (int y = 0; y < rows; ++y)
        filters << int(uchar(raw[qsizetype(y) * (rowBytes + 1)]));
    return filters;
}

int countOf(const QByteArray& png, const QByteArray& type)
{
    const QList<Chunk> chunks = chunksOf(png);
    return int(std::count_if(chunks.cbegin(), chunks.cend(),
                             [&](const Chunk& chunk) { return chunk.type == type; }));
}

QList<QByteArray> chunksBesidesPixels(const QByteArray& png)
{
    QList<QByteArray> kept;
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.type != "IDAT")
            kept << chunk.type + chunk.data;
    }
    return kept;
}

// The bytes a PNG row of image holds, the filter byte not counted.
qsizetype pngRowBytes(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return image.width();
    case QImage::Format_Grayscale16:
        return 2 * image.width();
    case QImage::Format_RGB32:
        return 3 * image.width();
    case QImage::Format_ARGB32:
        return 4 * image.width();
    case QImage::Format_RGBX64:
        return 6 * image.width();
    default:
        return 8 * image.width();
    }
}

// Noise in a band of rows that comes back further down, so that the
// stream reaches back across the pieces' edges, and flat runs between.
QImage large(QImage::Format format, int width, int height)
{
    QImage image(width, height, format);
    const int sampleBytes = image.depth() / 8;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const int band = y % 97;
        for (int i = 0; i < width * sampleBytes; ++i) {
            const auto noise = quint32(i * 2654435761u + quint32(band) * 40503u);
            row[i] = band < 40 ? uchar(noise >> 13) : uchar(y + i / 64);
        }
    }
    // The padding channel is opaque, as Qt's reader gives it.
    if (format == QImage::Format_RGB32 || format == QImage::Format_RGBX64) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                QRgba64 pixel = image.pixelColor(x, y).rgba64();
                image.setPixelColor(
                    x, y, QColor::fromRgba64(pixel.red(), pixel.green(), pixel.blue(), 0xffff));
            }
        }
    }
    return image;
}

// A row count that makes height rows of image's layout at least bytes.
int rowsFor(qsizetype rowBytes, std::size_t bytes)
{
    return int((qsizetype(bytes) + rowBytes) / (rowBytes + 1));
}

std::optional<QImage> decodedByPngDecode(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ImageFile::PngDecode::decode(buffer, std::int64_t(1) << 32);
}

QByteArray withChunkCrc(QByteArray png, qsizetype chunkAt)
{
    const auto length = qFromBigEndian<quint32>(png.constData() + chunkAt);
    const auto crc = quint32(
        crc32(0, reinterpret_cast<const Bytef*>(png.constData() + chunkAt + 4), uInt(length + 4)));
    qToBigEndian(crc, png.data() + chunkAt + 8 + length);
    return png;
}

// Where the IDAT chunk of that index starts.
qsizetype idatAt(const QByteArray& png, int index)
{
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT" && index-- == 0)
            return at;
        at += 12 + qsizetype(length);
    }
    return -1;
}

} // namespace

class PngWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layouts_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("viewed");
        QTest::addColumn<int>("filter");
        for (const auto& [name, format] : kLayouts) {
            for (const bool viewed : {false, true}) {
                for (const RowFilter filter : {RowFilter::Up, RowFilter::Adaptive}) {
                    QTest::addRow("%s%s%s", name, viewed ? ", shared rows" : "",
                                  filter == RowFilter::Up ? ", up" : ", adaptive")
                        << format << viewed << int(filter);
                }
            }
        }
    }

    // Lossless: the file decodes to the very pixels, in the same layout,
    // with the colour space kept.
    void layouts()
    {
        QFETCH(QImage::Format, format);
        QFETCH(bool, viewed);
        QFETCH(int, filter);
        QImage image = sample(format);
        image.setColorSpace(QColorSpace::DisplayP3);
        if (viewed)
            image = sharingRows(image);
        QVERIFY(ImageFile::PngWriter::handles(image));
        const auto bytes = ImageFile::PngWriter::encode(image, RowFilter(filter));
        QVERIFY2(bytes, bytes ? "" : qPrintable(bytes.error().reason()));
        const QImage decoded = QImage::fromData(*bytes, "png");
        QVERIFY(samePixels(decoded, image));
        // As Qt's writer keeps it: not at all on grey, which an RGB profile
        // cannot describe.
        QCOMPARE(decoded.colorSpace(), QImage::fromData(qtPng(image), "png").colorSpace());
        QCOMPARE(decoded.colorSpace().isValid(), !image.isGrayscale());
    }

    void sameFileAsQt_data()
    {
        QTest::addColumn<QImage>("image");
        // Takes the sample in one format and applies a single change to it, so a failing row
        // points at the property that broke it.
        const auto with = [](QImage::Format format, auto change) {
            QImage image = sample(format);
            change(image);
            return image;
        };
        const auto none = [](QImage&) {};
        QTest::newRow("grey") << with(QImage::Format_Grayscale8, none);
        QTest::newRow("grey 16") << with(QImage::Format_Grayscale16, none);
        QTest::newRow("rgb") << with(QImage::Format_RGB32, none);
        QTest::newRow("rgba") << with(QImage::Format_ARGB32, none);
        QTest::newRow("rgb 16") << with(QImage::Format_RGBX64, none);
        QTest::newRow("rgba 16") << with(QImage::Format_RGBA64, none);
        QTest::newRow("sRGB") << with(
            QImage::Format_RGB32, [](QImage& image) { image.setColorSpace(QColorSpace::SRgb); });
        QTest::newRow("display P3, alpha") << with(QImage::Format_ARGB32, [](QImage& image) {
            image.setColorSpace(QColorSpace::DisplayP3);
        });
        QTest::newRow("a gamma of its own") << with(QImage::Format_RGBA64, [](QImage& image) {
            image.setColorSpace(QColorSpace(QColorSpace::Primaries::AdobeRgb,
                                            QColorSpace::TransferFunction::Gamma, 1.8f));
        });
        // Zero stands for a resolution that isn't set, unlike the default a new image gets from
        // Qt.
        QTest::newRow("no resolution") << with(QImage::Format_RGB32, [](QImage& image) {
            image.setDotsPerMeterX(0);
            image.setDotsPerMeterY(0);
        });
        QTest::newRow("a resolution and an offset")
            << with(QImage::Format_RGB32, [](QImage& image) {
                   // The two axes differ, about 300 and 150 dots per inch, and so do the offsets,
                   // one of them negative, so swapped axes or a lost sign would change the bytes.
                   image.setDotsPerMeterX(11811);
                   image.setDotsPerMeterY(5905);
                   image.setOffset(QPoint(-3, 12));
               });
        // Varies what may change how a text is stored: short and long values, characters inside
        // and outside Latin-1, and a key over the length limit. The keys aren't added in
        // alphabetical order.
        QTest::newRow("text") << with(QImage::Format_ARGB32, [](QImage& image) {
            image.setText(QStringLiteral("Title"), QStringLiteral("short"));
            image.setText(QStringLiteral("Comment"), QString(60, QLatin1Char('c')));
            image.setText(QStringLiteral("Author"), QStringLiteral("Zoë ✓"));
            image.setText(QStringLiteral("Description"), QStringLiteral("✓ ").repeated(30));
            image.setText(QStringLiteral("A key longer than the seventy-nine bytes PNG allows "
                                         "a key to have, so it is cut"),
                          QStringLiteral("Latin-1 ß"));
        });
    }

    // With libpng choosing the filters as in Qt's writer, the file is Qt's
    // byte for byte: every chunk and the zlib level are the same.
    void sameFileAsQt()
    {
        QFETCH(QImage, image);
        const auto ours = ImageFile::PngWriter::encode(image, RowFilter::Adaptive);
        QVERIFY(ours);
        QCOMPARE(*ours, qtPng(image));
    }

    // What a save writes: every row filtered with Up, every chunk but the
    // pixel data as Qt writes it.
    void encodingPngFiltersUp()
    {
        QImage image = sample(QImage::Format_ARGB32);
        image.setColorSpace(QColorSpace::SRgb);
        image.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        const auto encoded = ImageFile::encode(image, FileType::png());
        QVERIFY(encoded);
        QCOMPARE(rowFilters(*encoded, kWidth * 4, kHeight), QList<int>(kHeight, 2));
        QCOMPARE(chunksBesidesPixels(*encoded), chunksBesidesPixels(qtPng(image)));
    }

    void inPieces_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("split");
        // An odd width and a last piece shorter than the others.
        for (const auto& [name, format] : kLayouts) {
            const qsizetype rowBytes = pngRowBytes(QImage(1001, 1, format));
            QTest::addRow("%s, many pieces", name)
                << large(format, 1001, rowsFor(rowBytes, kSplitFrom * 5 / 2) | 1) << true;
        }
        QTest::newRow("one pixel") << large(QImage::Format_RGB32, 1, 1) << false;
        QTest::newRow("just below the split, one stream")
            << large(QImage::Format_RGB32, 1000, int(kSplitFrom / 3001)) << false;
        // 1365 pixels make rows of 4096 bytes: pieces of exactly their size.
        static_assert(kPieceBytes % 4096 == 0);
        QTest::newRow("the smallest split, every piece full")
            << large(QImage::Format_RGB32, 1365, int(kSplitFrom / 4096)) << true;
        QTest::newRow("rows longer than a piece and the window")
            << large(QImage::Format_ARGB32, int(kPieceBytes / 4) + 3, 9) << true;
        // Within libpng's million pixels a row.
        QTest::newRow("one long row, one stream")
            << large(QImage::Format_RGBA64, int(kSplitFrom / 8) + 1, 1) << false;
    }

    // However the rows are deflated, every reader gives back the very
    // pixels, zlib checks the stream's checksum, and the filtered rows and
    // the other chunks are what libpng's one stream holds.
    void inPieces()
    {
        QFETCH(QImage, image);
        QFETCH(bool, split);
        image.setColorSpace(QColorSpace::SRgb);
        image.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        const auto pieces = ImageFile::PngWriter::encode(image, RowFilter::Up, Deflate::InPieces);
        const auto oneCore = ImageFile::PngWriter::encode(image, RowFilter::Up, Deflate::OneCore);
        const auto oneStream =
            ImageFile::PngWriter::encode(image, RowFilter::Up, Deflate::OneStream);
        QVERIFY(pieces && oneCore && oneStream);
        // The pieces are the same whichever thread deflates them.
        QCOMPARE(*oneCore, *pieces);
        QCOMPARE(*pieces != *oneStream, split);
        if (split) {
            const qsizetype line = pngRowBytes(image) + 1;
            const qsizetype rowsPerPiece = std::max<qsizetype>(1, qsizetype(kPieceBytes) / line);
            QCOMPARE(countOf(*pieces, "IDAT"),
                     int((image.height() + rowsPerPiece - 1) / rowsPerPiece));
        }

        const QImage byQt = QImage::fromData(*pieces, "png");
        QVERIFY(samePixels(byQt, image));
        const std::optional<QImage> byLibpng = decodedByPngDecode(*pieces);
        QVERIFY(byLibpng);
        QVERIFY(samePixels(*byLibpng, image));
        const QByteArray rows = filteredRows(*pieces, pngRowBytes(image), image.height());
        QVERIFY(!rows.isEmpty());
        QVERIFY(rows == filteredRows(*oneStream, pngRowBytes(image), image.height()));
        QCOMPARE(chunksBesidesPixels(*pieces), chunksBesidesPixels(*oneStream));
        QVERIFY(pieces->endsWith(oneStream->right(12))); // IEND
    }

    void damagedPiecesRefused_data()
    {
        const QImage image = large(QImage::Format_RGB32, 1001, rowsFor(3003, kSplitFrom * 2));
        const auto png = ImageFile::PngWriter::encode(image);
        QVERIFY(png && countOf(*png, "IDAT") > 4);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << *png << true;
        // A piece's first block starts on a byte, after the flush: its
        // header made invalid.
        QByteArray badBlock = *png;
        const qsizetype middle = idatAt(badBlock, 2);
        badBlock[middle + 8] = char(0xff);
        QTest::newRow("a piece's block invalid") << withChunkCrc(badBlock, middle) << false;
        const qsizetype last = idatAt(*png, countOf(*png, "IDAT") - 1);
        QTest::newRow("the last piece missing")
            << png->left(last) + png->mid(last + 12 + qFromBigEndian<quint32>(png->data() + last))
            << false;
    }

    void damagedPiecesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pieces.png"));
        QVERIFY(ImageFixtures::writeAll(path, bytes));
        const auto loaded = ImageFile::load(path);
        QCOMPARE(bool(loaded), whole);
    }

    void otherLayoutsGoToQt_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("indexed") << QImage::Format_Indexed8;
        QTest::newRow("one bit") << QImage::Format_Mono;
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("packed rgb") << QImage::Format_RGB888;
        QTest::newRow("16-bit premultiplied") << QImage::Format_RGBA64_Premultiplied;
    }

    void otherLayoutsGoToQt()
    {
        QFETCH(QImage::Format, format);
        const QImage image = sample(QImage::Format_ARGB32).convertToFormat(format);
        QVERIFY(!ImageFile::PngWriter::handles(image));
        QVERIFY(!ImageFile::PngWriter::encode(image));
        const auto encoded = ImageFile::encode(image, FileType::png());
        QVERIFY(encoded);
        QCOMPARE(*encoded, qtPng(image));
    }
};

TRIMLET_TEST(PngWriterTest)
#include "PngWriterTest.moc"
