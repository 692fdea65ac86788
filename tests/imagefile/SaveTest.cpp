#include "ImageFile.h"
#include "ImageFixtures.h"
#include "ImageProbe.h"
#include "TestRunner.h"
#include "WritableType.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

using ImageFixtures::readAll;

class SaveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void writesTheRequestedFormat_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QByteArray>("qtFormat");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("png") << "public.png" << QByteArray("png") << true;
        QTest::newRow("jpeg") << "public.jpeg" << QByteArray("jpeg") << false;
        QTest::newRow("tiff") << "public.tiff" << QByteArray("tiff") << true;
        QTest::newRow("bmp") << "com.microsoft.bmp" << QByteArray("bmp") << true;
        QTest::newRow("webp") << "org.webmproject.webp" << QByteArray("webp") << false;
        // Not writable and no kind of JPEG: PNG, whatever the name says.
        QTest::newRow("abstract image type") << "public.image" << QByteArray("png") << true;
    }

    void writesTheRequestedFormat()
    {
        QFETCH(QString, identifier);
        QFETCH(QByteArray, qtFormat);
        QFETCH(bool, lossless);
        const auto type = FileType::fromIdentifier(identifier);
        QVERIFY(type);
        // The extension names another format on purpose: it is never looked at.
        const QString path = dir.filePath(identifier + ".gif");
        const QImage source = ImageFixtures::sample(12, 10, QImage::Format_RGB32);
        QVERIFY(ImageFile::save(source, path, *type));
        QCOMPARE(formatOf(path), qtFormat);
        const QImage back = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(back.size(), source.size());
        if (lossless)
            QCOMPARE(back, source);
    }

    void jpegIsWrittenAtQuality92()
    {
        const QImage source = ImageFixtures::sample(64, 48, QImage::Format_RGB32);
        QByteArray expected;
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        QVERIFY(writer.write(source));

        const QString path = dir.filePath("q.jpg");
        QVERIFY(ImageFile::save(source, path, FileType::jpeg()));
        QCOMPARE(readAll(path), expected);
    }

    void writableTypeRules_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QStringList>("writable");
        QTest::addColumn<QString>("expected");
        const QStringList all{"public.png", "public.jpeg", "public.tiff"};
        QTest::newRow("writable itself") << "public.tiff" << all << "public.tiff";
        QTest::newRow("not writable") << "org.webmproject.webp" << all << "public.png";
        QTest::newRow("jpeg, only png writable")
            << "public.jpeg" << QStringList{"public.png"} << "public.png";
        QTest::newRow("nothing writable") << "public.heic" << QStringList{} << "public.png";
    }

    void writableTypeRules()
    {
        QFETCH(QString, requested);
        QFETCH(QStringList, writable);
        QFETCH(QString, expected);
        QCOMPARE(
            ImageFile::writableType(*FileType::fromIdentifier(requested), writable).identifier(),
            expected);
    }

    void everyAcceptedTypeIsWritable()
    {
        const QStringList writable = ImageFile::writableIdentifiers();
        for (const FileType& type : ImageFile::acceptedTypes())
            QVERIFY2(writable.contains(type.identifier()), qPrintable(type.identifier()));
    }

    void replacesAnExistingFile()
    {
        const QString path = dir.filePath("replace.png");
        QVERIFY(ImageFixtures::writeAll(path, "old content that is no image"));
        QVERIFY(ImageFile::save(ImageFixtures::sample(5, 5), path, FileType::png()));
        QCOMPARE(QImage(path).size(), QSize(5, 5));
    }

    void failuresLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("inside a missing folder") << "missing/out.png";
        QTest::newRow("a folder") << "afolder";
        QTest::newRow("a file where a folder should be") << "plainfile/out.png";
    }

    void failuresLeaveTheOldFile()
    {
        QFETCH(QString, relativePath);
        QVERIFY(QDir(dir.path()).mkpath("afolder"));
        QVERIFY(ImageFixtures::writeAll(dir.filePath("plainfile"), "keep me"));
        const QString path = dir.filePath(relativePath);
        QVERIFY(!ImageFile::save(ImageFixtures::sample(5, 5), path, FileType::png()));
        QVERIFY(QFileInfo(dir.filePath("afolder")).isDir());
        QCOMPARE(readAll(dir.filePath("plainfile")), QByteArray("keep me"));
        QCOMPARE(QDir(dir.path()).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void failedEncodeLeavesTheOldFileByteForByte()
    {
        const QString path = dir.filePath("precious.png");
        const QByteArray before = "precious bytes";
        QVERIFY(ImageFixtures::writeAll(path, before));
        QVERIFY(!ImageFile::save(QImage(), path, FileType::png()));
        QCOMPARE(readAll(path), before);
    }

    void keepsPermissions()
    {
        const QString path = dir.filePath("perms.png");
        QVERIFY(ImageFile::save(ImageFixtures::sample(4, 4), path, FileType::png()));
        const auto perms =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, perms));
        QVERIFY(ImageFile::save(ImageFixtures::sample(6, 6), path, FileType::png()));
        // Mask out the "user" bits, which repeat the owner's for the current user.
        QCOMPARE(QFile::permissions(path) & 0x7077, perms);
    }

    void writesThroughASymbolicLink()
    {
        const QString target = dir.filePath("target.png");
        const QString link = dir.filePath("link.png");
        QVERIFY(ImageFile::save(ImageFixtures::sample(4, 4), target, FileType::png()));
        QVERIFY(QFile::link(target, link));
        QVERIFY(ImageFile::save(ImageFixtures::sample(7, 3), link, FileType::png()));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(QImage(target).size(), QSize(7, 3));
    }

    void colourProfileSurvives_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("png") << "public.png";
        QTest::newRow("jpeg") << "public.jpeg";
        QTest::newRow("tiff") << "public.tiff";
        QTest::newRow("webp") << "org.webmproject.webp";
    }

    void colourProfileSurvives()
    {
        QFETCH(QString, identifier);
        QImage source = ImageFixtures::sample(8, 8, QImage::Format_RGB32);
        source.setColorSpace(QColorSpace::DisplayP3);
        const QString path = dir.filePath("profile-" + identifier);
        QVERIFY(ImageFile::save(source, path, *FileType::fromIdentifier(identifier)));
        const auto loaded = ImageFile::load(path);
        QVERIFY(loaded);
        QVERIFY(loaded->image.colorSpace().isValid());
        QCOMPARE(loaded->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

private:
    QTemporaryDir dir;
};

TRIMLET_TEST(SaveTest)
#include "SaveTest.moc"
