// SPDX-License-Identifier: GPL-3.0-or-later
#include "png/PngWriter.h"

#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "ImageFixtures.h"
#include "TestRunner.h"

#include <QColorSpace>
#include <QtEndian>
#include <QTest>
#include <zlib.h>

using ImageFile::PngWriter::RowFilter;

Q_DECLARE_METATYPE(QImage::Format)

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

// Values on every bit of every channel, alpha from clear to opaque, and
// colour under clear pixels, which an unpremultiplied file keeps.
QImage sample(QImage::Format format)
{
    QImage image(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto level = [&](int k) { return quint16((x * 1777 + y * 3931 + k) * 7919); };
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
    wide = QImage(image.width() + 9, image.height() + 2, image.format());
    wide.fill(0);
    for (int y = 0; y < image.height(); ++y)
        memcpy(wide.scanLine(y + 1) + 5 * image.depth() / 8, image.constScanLine(y),
               std::size_t(image.bytesPerLine()));
    QImage view(wide.constScanLine(1) + 5 * image.depth() / 8, image.width(), image.height(),
                wide.bytesPerLine(), image.format());
    view.setColorSpace(image.colorSpace());
    return view;
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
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
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// The filter type at the start of every row, from the inflated IDAT data.
QList<int> rowFilters(const QByteArray& png, int rowBytes, int rows)
{
    QByteArray deflated;
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.type == "IDAT")
            deflated += chunk.data;
    }
    QByteArray raw(qsizetype(rowBytes + 1) * rows, '\0');
    uLongf size = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(deflated.constData()),
                   uLong(deflated.size())) != Z_OK)
        return {};
    QList<int> filters;
    for (int y = 0; y < rows; ++y)
        filters << int(uchar(raw[qsizetype(y) * (rowBytes + 1)]));
    return filters;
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
        const std::pair<const char*, QImage::Format> formats[] = {
            {"grey", QImage::Format_Grayscale8}, {"grey 16", QImage::Format_Grayscale16},
            {"rgb", QImage::Format_RGB32},       {"rgba", QImage::Format_ARGB32},
            {"rgb 16", QImage::Format_RGBX64},   {"rgba 16", QImage::Format_RGBA64},
        };
        for (const auto& [name, format] : formats) {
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
        QTest::newRow("no resolution") << with(QImage::Format_RGB32, [](QImage& image) {
            image.setDotsPerMeterX(0);
            image.setDotsPerMeterY(0);
        });
        QTest::newRow("a resolution and an offset")
            << with(QImage::Format_RGB32, [](QImage& image) {
                   image.setDotsPerMeterX(11811);
                   image.setDotsPerMeterY(5905);
                   image.setOffset(QPoint(-3, 12));
               });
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
        const auto withoutPixels = [](const QByteArray& png) {
            QList<QByteArray> kept;
            for (const Chunk& chunk : chunksOf(png)) {
                if (chunk.type != "IDAT")
                    kept << chunk.type + chunk.data;
            }
            return kept;
        };
        QCOMPARE(withoutPixels(*encoded), withoutPixels(qtPng(image)));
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
