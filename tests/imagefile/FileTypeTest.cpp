// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/FileType.h"

#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QTest>

class FileTypeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedTypesInOrder()
    {
        QStringList ids;
        for (const FileType& type : ImageFile::acceptedTypes())
            ids << type.identifier();
        QCOMPARE(ids, (QStringList{"public.png", "public.jpeg", "public.tiff", "com.microsoft.bmp",
                                   "com.compuserve.gif", "public.heic", "public.heif",
                                   "org.webmproject.webp"}));
    }

    void everyAcceptedTypeIsAnImage()
    {
        for (const FileType& type : ImageFile::acceptedTypes()) {
            QVERIFY(type.conformsTo(FileType::image()));
            QVERIFY(type.conformsTo(FileType::data()));
            QVERIFY(!FileType::image().conformsTo(type));
            QCOMPARE(FileType::fromIdentifier(type.identifier()), type);
            QCOMPARE(FileType::fromQtFormat(type.qtFormat()), type);
            QCOMPARE(FileType::fromExtension(type.preferredExtension()), type);
        }
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("png") << "png"
                             << "public.png";
        QTest::newRow("upper-case PNG") << "PNG"
                                        << "public.png";
        QTest::newRow("jpg") << "jpg"
                             << "public.jpeg";
        QTest::newRow("jpeg") << "jpeg"
                              << "public.jpeg";
        QTest::newRow("tif") << "tif"
                             << "public.tiff";
        QTest::newRow("heic") << "HEIC"
                              << "public.heic";
        QTest::newRow("hif") << "hif"
                             << "public.heif";
        QTest::newRow("webp") << "webp"
                              << "org.webmproject.webp";
        QTest::newRow("unknown") << "txt"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void extensions()
    {
        QFETCH(QString, extension);
        QFETCH(QString, identifier);
        const auto type = FileType::fromExtension(extension);
        QCOMPARE(type ? type->identifier() : QString(), identifier);
    }

    void preferredExtensionOfJpegIsJpeg()
    {
        QCOMPARE(FileType::jpeg().preferredExtension(), QStringLiteral("jpeg"));
        QVERIFY(FileType::image().preferredExtension().isEmpty());
    }
};

TRIMLET_TEST(FileTypeTest)
#include "FileTypeTest.moc"
