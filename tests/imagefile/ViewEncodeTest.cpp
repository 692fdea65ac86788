// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QColorSpace>
#include <QTest>

// A trimmed image reaches the encoders as a view into the decoded pixels,
// rows a stride apart that is the source's, not the part's. Every encoder
// must write from it exactly the file it writes from a copy of those pixels.

namespace {

// Every pixel different, some of them half transparent, with an odd width so
// the source's stride differs from the part's by more than padding. An
// indexed image's palette has the colours it uses, or 256 opaque entries
// (BMP writes fewer than 17 colours at 4 bits a pixel, more at 8).
QImage source(QImage::Format format, bool fullPalette)
{
    if (fullPalette) {
        QImage indexed(37, 23, QImage::Format_Indexed8);
        for (int i = 0; i < 256; ++i)
            indexed.setColor(i, qRgb(i, 255 - i, (i * 3) & 255));
        for (int y = 0; y < indexed.height(); ++y) {
            for (int x = 0; x < indexed.width(); ++x)
                indexed.setPixel(x, y, uint(x * 7 + y * 11) & 255);
        }
        return indexed;
    }
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 11, 255 - x * 5, x > 20 ? 120 + y : 255));
    }
    QImage converted = format == QImage::Format_Indexed8
                           ? image.convertToFormat(format, Qt::ThresholdDither)
                           : image.convertToFormat(format);
    if (!converted.isGrayscale())
        converted.setColorSpace(QColorSpace::DisplayP3);
    return converted;
}

ImageFile::SourceTraits traits(bool lossy)
{
    ImageFile::SourceTraits traits;
    traits.lossy = lossy;
    traits.metadata.xmp = QByteArrayLiteral(
        "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"view "
        "test\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    return traits;
}

} // namespace

class ViewEncodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewEncodesAsItsCopy_data()
    {
        QTest::addColumn<FileType>("type");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("fullPalette");
        QTest::addColumn<bool>("lossy");
        QTest::addColumn<QRect>("kept");
        const QList<QPair<const char*, FileType>> types{
            {"png", FileType::png()},   {"jpeg", FileType::jpeg()}, {"tiff", FileType::tiff()},
            {"bmp", FileType::bmp()},   {"gif", FileType::gif()},   {"webp", FileType::webp()},
            {"heic", FileType::heic()},
        };
        const QList<QPair<const char*, QImage::Format>> formats{
            {"rgb32", QImage::Format_RGB32},
            {"argb32", QImage::Format_ARGB32},
            {"argb32pm", QImage::Format_ARGB32_Premultiplied},
            {"rgba8888", QImage::Format_RGBA8888},
            {"rgb888", QImage::Format_RGB888},
            {"rgba64", QImage::Format_RGBA64},
            {"rgbx64", QImage::Format_RGBX64},
            {"rgbx8888", QImage::Format_RGBX8888},
            {"grey", QImage::Format_Grayscale8},
            {"grey16", QImage::Format_Grayscale16},
            {"indexed", QImage::Format_Indexed8},
            {"indexed256", QImage::Format_Indexed8},
        };
        // Inside the image, and reaching its last pixel, past which a writer
        // that reads whole rows of its own width would run off the pixels.
        const QList<QPair<const char*, QRect>> parts{
            {"inner", QRect(3, 2, 29, 17)},
            {"corner", QRect(14, 6, 23, 17)},
        };
        for (const auto& [typeName, type] : types) {
            for (const auto& [formatName, format] : formats) {
                const bool fullPalette = QByteArrayView(formatName) == "indexed256";
                for (const auto& [partName, part] : parts) {
                    QTest::addRow("%s %s %s", typeName, formatName, partName)
                        << type << format << fullPalette << false << part;
                    if (type == FileType::webp())
                        QTest::addRow("%s %s %s lossy", typeName, formatName, partName)
                            << type << format << fullPalette << true << part;
                }
            }
        }
    }

    void viewEncodesAsItsCopy()
    {
        QFETCH(FileType, type);
        QFETCH(QImage::Format, format);
        QFETCH(bool, fullPalette);
        QFETCH(bool, lossy);
        QFETCH(QRect, kept);
        const QImage image = source(format, fullPalette);
        const auto view = CropEngine::crop(image, kept);
        QVERIFY(view);
        const auto fromView = ImageFile::encode(*view, type, traits(lossy));
        const auto fromCopy = ImageFile::encode(image.copy(kept), type, traits(lossy));
        QVERIFY2(fromView, fromView ? "" : qPrintable(fromView.error().reason()));
        QVERIFY2(fromCopy, fromCopy ? "" : qPrintable(fromCopy.error().reason()));
        QVERIFY(!fromView->isEmpty());
        QCOMPARE(*fromView, *fromCopy);
    }
};

TRIMLET_TEST(ViewEncodeTest)
#include "ViewEncodeTest.moc"
