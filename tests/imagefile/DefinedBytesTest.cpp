// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CropEngine.h"
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A written file holds nothing but what the image says: no byte of it comes
// from memory the process happened to hold. glibc fills fresh allocations
// with MALLOC_PERTURB_'s byte, so children encoding the same images under
// different values write different files wherever a writer stores memory it
// never set.

namespace {

constexpr const char* kChildOutput = "TRIMLET_DEFINED_BYTES_OUTPUT";

// Trimmed parts of small images whose rows end short of a whole byte or
// word: 1-bit pixels 71 wide, and 8- and 24-bit ones of odd widths.
QList<QPair<QByteArray, QImage>> trimmedImages()
{
    QImage mono(71, 61, QImage::Format_Mono);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    for (int y = 10; y < 50; ++y) {
        for (int x = 9; x < 60; ++x)
            mono.setPixel(x, y, uint((x * 3 + y) % 7 == 0));
    }
    QImage few(45, 31, QImage::Format_Indexed8);
    QImage all(45, 31, QImage::Format_Indexed8);
    for (int i = 0; i < 256; ++i) {
        if (i < 6)
            few.setColor(i, qRgb(i * 40, 255 - i * 40, 90));
        all.setColor(i, qRgb(i, (i * 7) & 255, 255 - i));
    }
    QImage rgb(45, 31, QImage::Format_RGB888);
    for (int y = 0; y < 31; ++y) {
        for (int x = 0; x < 45; ++x) {
            few.setPixel(x, y, uint(x + y) % 6);
            all.setPixel(x, y, uint(x * 5 + y * 3) & 255);
            rgb.setPixel(x, y, qRgb(x * 5, y * 8, 128));
        }
    }
    return {
        {"mono", *CropEngine::crop(mono, QRectF(3, 2, 61, 55))},
        {"few colours", *CropEngine::crop(few, QRectF(2, 1, 37, 27))},
        {"256 colours", *CropEngine::crop(all, QRectF(2, 1, 37, 27))},
        {"rgb", *CropEngine::crop(rgb, QRectF(2, 1, 37, 27))},
    };
}

// Each encoding's name and the hash of its bytes, a line each. TIFF has a
// writer of its own, tested with it.
QByteArray encodings()
{
    const QList<FileType> types{FileType::png(), FileType::bmp(), FileType::gif(), FileType::webp(),
                                FileType::jpeg()};
    QByteArray lines;
    for (const auto& [name, image] : trimmedImages()) {
        for (const FileType& type : types) {
            const QByteArray encoded = ImageFile::encode(image, type).value_or(QByteArray());
            lines += name + ' ' + type.preferredExtension().toLatin1() + ' ' +
                     QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex() + '\n';
        }
    }
    return lines;
}

} // namespace

class DefinedBytesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameImagesSameFiles()
    {
        if (const QString output = qEnvironmentVariable(kChildOutput); !output.isEmpty()) {
            QFile file(output);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(encodings()) > 0);
            return;
        }
        QTemporaryDir dir;
        QByteArray first;
        for (const char* perturb : {"85", "170", "255", "1"}) {
            const QString output = dir.filePath(QString::fromLatin1(perturb));
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kChildOutput, output);
            env.insert("MALLOC_PERTURB_", perturb);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {"DefinedBytesTest", "sameImagesSameFiles"});
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAllStandardOutput().constData());
            QFile file(output);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray lines = file.readAll();
            if (first.isEmpty()) {
                first = lines;
                continue;
            }
            const QList<QByteArray> expected = first.split('\n');
            const QList<QByteArray> actual = lines.split('\n');
            QCOMPARE(actual.size(), expected.size());
            for (qsizetype i = 0; i < actual.size(); ++i)
                QCOMPARE(actual[i], expected[i]);
        }
    }
};

TRIMLET_TEST(DefinedBytesTest)
#include "DefinedBytesTest.moc"
