// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileDialogs.h"

#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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

    // The question names the file and says why, as plain text, and only
    // "Replace" says yes.
    void replaceQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("expected");
        QTest::newRow("replace") << "Replace" << true;
        QTest::newRow("cancel") << "Cancel" << false;
    }

    void replaceQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, expected);
        QString text;
        QString informative;
        Qt::TextFormat format = Qt::AutoText;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            informative = box->informativeText();
            format = box->textFormat();
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text().remove(QLatin1Char('&')) == button)
                    candidate->click();
            }
        });
        timer.start(10);
        QtFileDialogs dialogs;
        QCOMPARE(dialogs.confirmReplaceWithoutTrash("/photos/<b>a.png", "no space left on device"),
                 expected);
        QCOMPARE(text, QStringLiteral("“<b>a.png” can’t be moved to the trash. Replace it "
                                      "without a way back?"));
        QCOMPARE(informative, QStringLiteral("No space left on device"));
        QCOMPARE(format, Qt::PlainText);
    }
};

TRIMLET_TEST(QtFileDialogsTest)
#include "QtFileDialogsTest.moc"
