// SPDX-License-Identifier: GPL-3.0-or-later
#include "CropEngine.h"
#include "FileType.h"
#include "ImageFile.h"
#include "TestRunner.h"

#include <QColorSpace>
#include <QTest>

// A trimmed image reaches the encoders as a view into the decoded pixels,
// rows a stride apart that is the source's, not the part's. Every encoder
// must write from it exactly the file it writes from a copy of those pixels.

namespace {

// Every pixel different, some of them half transparent, with an odd width so
// the source's stride differs from the part's by more than padding.
QImage source(QImage::Format format)
{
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
        QTest::addColumn<bool>("lossy");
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
        };
        for (const auto& [typeName, type] : types) {
            for (const auto& [formatName, format] : formats) {
                QTest::addRow("%s %s", typeName, formatName) << type << format << false;
                if (type == FileType::webp())
                    QTest::addRow("%s %s lossy", typeName, formatName) << type << format << true;
            }
        }
    }

    void viewEncodesAsItsCopy()
    {
        QFETCH(FileType, type);
        QFETCH(QImage::Format, format);
        QFETCH(bool, lossy);
        const QImage image = source(format);
        const QRect kept(3, 2, 29, 17);
        const auto view = CropEngine::crop(image, kept);
        QVERIFY(view);
        const ImageFile::Encoded fromView = ImageFile::encode(*view, type, traits(lossy));
        const ImageFile::Encoded fromCopy =
            ImageFile::encode(image.copy(kept), type, traits(lossy));
        QVERIFY2(fromView.error.isEmpty(), qPrintable(fromView.error));
        QVERIFY2(fromCopy.error.isEmpty(), qPrintable(fromCopy.error));
        QVERIFY(!fromView.bytes.isEmpty());
        QCOMPARE(fromView.bytes, fromCopy.bytes);
    }
};

TRIMLET_TEST(ViewEncodeTest)
#include "ViewEncodeTest.moc"
