// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileDialogs.h"

#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QTest>

class QtFileDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openFilterListsEveryExtensionInBothCases()
    {
        const QString filter = QtFileDialogs::nameFilter("Images", ImageFile::acceptedTypes());
        QVERIFY(filter.startsWith("Images (*.png *.PNG *.jpeg *.JPEG *.jpg *.JPG"));
        for (const char* pattern :
             {"*.tif", "*.TIFF", "*.bmp", "*.GIF", "*.heic", "*.HEIF", "*.hif", "*.webp", "*.WEBP"})
            QVERIFY2(filter.contains(QString::fromLatin1(pattern) + ' ') ||
                         filter.contains(QString::fromLatin1(pattern) + ')'),
                     pattern);
        QVERIFY(filter.endsWith(')'));
    }

    void saveFilterHoldsOneType()
    {
        QCOMPARE(QtFileDialogs::nameFilter("JPEG", {FileType::jpeg()}),
                 QStringLiteral("JPEG (*.jpeg *.JPEG *.jpg *.JPG *.jpe *.JPE)"));
    }
};

TRIMLET_TEST(QtFileDialogsTest)
#include "QtFileDialogsTest.moc"
