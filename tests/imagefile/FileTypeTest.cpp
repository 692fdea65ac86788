// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefile/FileType.h"

#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QSet>
#include <QTest>

// Checks the list that ImageFile::acceptedTypes returns against FileType's own lookups, Qt's
// reader and writer lists and the MIME database. One case pins the list itself, the next three
// walk it so that a new row is tested without further work, and the last ones try fixed examples.
// No state is shared, so the cases can run in any order.
class FileTypeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lists are compared, so the order counts as well as the content. A type added to the program
    // has to be added here too, at its place.
    void acceptedTypesInOrder()
    {
        QStringList ids;
        for (const FileType& type : ImageFile::acceptedTypes())
            ids << type.identifier();
        QCOMPARE(ids, (QStringList{"public.png", "public.jpeg", "public.tiff", "com.microsoft.bmp",
                                   "com.compuserve.gif", "public.heic", "public.heif",
                                   "org.webmproject.webp"}));
    }

    // Every name a row gives leads back to that row, so a type read from a
    // file, a name or the writers' list is the same row.
    void everyNameFindsItsRow()
    {
        for (const FileType& type : ImageFile::acceptedTypes()) {
            QCOMPARE(FileType::fromIdentifier(type.identifier()), type);
            // The first Qt format in a row is the one the program asks for; the others are further
            // names that lead to the same row.
            QCOMPARE(type.qtFormats().first(), type.qtFormat());
            for (const QByteArray& format : type.qtFormats()) {
                QCOMPARE(FileType::fromQtFormat(format), type);
                // Lookups must ignore case, since file names often come with endings such as
                // "PNG".
                QCOMPARE(FileType::fromQtFormat(format.toUpper()), type);
            }
            QCOMPARE(type.extensions().first(), type.preferredExtension());
            for (const QString& extension : type.extensions()) {
                QCOMPARE(FileType::fromExtension(extension), type);
                QCOMPARE(FileType::fromExtension(extension.toUpper()), type);
            }
        }
    }

    // A name two rows shared would be found for the first one only.
    void namesAreUnique()
    {
        QStringList identifiers, extensions, mimeTypes;
        QList<QByteArray> qtFormats;
        for (const FileType& type : ImageFile::acceptedTypes()) {
            identifiers << type.identifier();
            extensions << type.extensions();
            mimeTypes << type.mimeType();
            qtFormats << type.qtFormats();
        }
        // A set drops repeats, so a name used twice makes it smaller than the list: "a", "b", "a"
        // gives 2 against 3.
        for (const QStringList& names : {identifiers, extensions, mimeTypes})
            QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QCOMPARE(QSet<QByteArray>(qtFormats.begin(), qtFormats.end()).size(), qtFormats.size());
    }

    // Each row is read and written by a handler Qt really has, under the
    // names the row gives; the desktop file offers each row's MIME type.
    void everyRowHasItsReaderAndWriter()
    {
        const QList<QByteArray> readable = QImageReader::supportedImageFormats();
        const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
        const QMimeDatabase mime;
        for (const FileType& type : ImageFile::acceptedTypes()) {
            const char* name = qPrintable(type.identifier());
            QVERIFY2(readable.contains(type.qtFormat()), name);
            QVERIFY2(writable.contains(type.qtFormat()), name);
            // The pointer is null for a type without a separate format for images with alpha, and
            // then there is nothing to check.
            if (const char* alpha = type.traits().alphaFormat)
                QVERIFY2(writable.contains(alpha), name);
            QVERIFY2(mime.mimeTypeForName(type.mimeType()).isValid(), name);
        }
    }

    // Fixed pairs, independent of the table, so a row that is wrong in a consistent way is still
    // noticed.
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
        // A lookup without a result is turned into an empty string, so one comparison serves found
        // and unknown endings alike.
        QCOMPARE(type ? type->identifier() : QString(), identifier);
    }

    // The ending "jpg" finds the same type, so the order of the row's extensions decides which one
    // is offered.
    void preferredExtensionOfJpegIsJpeg()
    {
        QCOMPARE(FileType::jpeg().preferredExtension(), QStringLiteral("jpeg"));
    }
};

TRIMLET_TEST(FileTypeTest)
#include "FileTypeTest.moc"
