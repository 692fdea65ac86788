// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileDialogs.h"

#include "imagefile/ImageFile.h"
#include "TestRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Drives the file dialogs and questions by hand, without a user. A call that shows a dialog does
// not return until it is closed, so each such test sets a timer first; it fires while the dialog
// is up, reads what is shown and answers it. What it read goes into local variables that are
// compared once the call has returned. A single shot serves one dialog, a repeating timer a
// question or a series. The timer has to be started before the call, or nothing would close the
// dialog.
class QtFileDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openFilterListsEveryExtensionInBothCases()
    {
        const QString filter = QtFileDialogs::nameFilter("Images", ImageFile::acceptedTypes());
        // The start of the filter fixes the order as well: each extension in lower case, then in
        // upper case.
        QVERIFY(filter.startsWith("Images (*.png *.PNG *.jpeg *.JPEG *.jpg *.JPG"));
        // A pattern must be followed by a space or the closing bracket. Otherwise "*.tif" would
        // already be found inside "*.tiff".
        for (const char* pattern :
             {"*.tif", "*.TIFF", "*.bmp", "*.GIF", "*.heic", "*.HEIF", "*.hif", "*.webp", "*.WEBP"})
            QVERIFY2(filter.contains(QString::fromLatin1(pattern) + ' ') ||
                         filter.contains(QString::fromLatin1(pattern) + ')'),
                     pattern);
        QVERIFY(filter.endsWith(')'));
    }

    // Started from a launcher the working directory is /: the dialog opens
    // in the image's folder with the suggested name, and gives back the path
    // there.
    void saveDialogStartsBesideTheImage()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The temporary folder may be reached through a symbolic link, as on macOS; the resolved
        // path is the one that can be compared with the dialog's.
        const QString folder = QDir(dir.path()).canonicalPath();
        const QString working = QDir::currentPath();
        // The working directory belongs to the whole process. The guard puts it back even when a
        // failed check leaves the test early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(working); });
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));

        QString shownFolder;
        QString shownName;
        // With a delay of 0 the function waits for the next turn of the event loop, which is the
        // one the dialog runs inside chooseSaveLocation.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownFolder = dialog->directory().absolutePath();
            // value(0) gives an empty string when nothing is selected, so a missing suggestion
            // fails the comparison below and does not crash.
            shownName = dialog->selectedFiles().value(0);
            // QFileDialog makes accept() protected, while it is public in QDialog; the cast is
            // what allows the call. reject() needs no cast.
            static_cast<QDialog*>(dialog)->accept();
        });
        QtFileDialogs dialogs;
        const auto chosen = dialogs.chooseSaveLocation(
            folder + QStringLiteral("/photo-cropped.png"), FileType::png(), QString());
        QCOMPARE(shownFolder, folder);
        QCOMPARE(shownName, folder + QStringLiteral("/photo-cropped.png"));
        QCOMPARE(chosen, std::optional<QString>(folder + QStringLiteral("/photo-cropped.png")));
    }

    // A name refused comes back: the reason first, as plain text, then the
    // dialog with the name to correct; a cancel there chooses nothing.
    void refusedNameComesBackWithTheReason_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("corrected") << true;
        QTest::newRow("cancelled") << false;
    }

    void refusedNameComesBackWithTheReason()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).canonicalPath();
        // The <b> is there on purpose: shown as rich text it would be taken for a tag and vanish
        // from the message.
        const QString refusal = QStringLiteral(
            "“<b>notes.txt” can’t be saved: .txt isn’t a format that can be written.");
        QStringList seen;
        QString reason;
        // Starts as something other than the expected PlainText, so a message box that never came
        // up cannot pass.
        Qt::TextFormat format = Qt::AutoText;
        QString shownName;
        // Two windows follow each other, and the second opens only after the first is closed, so
        // the timer has to repeat.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // Each answer adds one entry. The final list therefore shows the order and also
                // that neither window came up twice.
                seen << QStringLiteral("reason");
                reason = box->text();
                format = box->textFormat();
                box->accept();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                seen << QStringLiteral("dialog");
                shownName = dialog->selectedFiles().value(0);
                if (accept)
                    static_cast<QDialog*>(dialog)->accept();
                else
                    dialog->reject();
            }
        });
        timer.start(10);
        QtFileDialogs dialogs;
        const auto chosen = dialogs.chooseSaveLocation(folder + QStringLiteral("/<b>notes.txt"),
                                                       FileType::png(), refusal);
        // The reason has to be answered before the name can be corrected.
        QCOMPARE(seen, QStringList({"reason", "dialog"}));
        QCOMPARE(reason, refusal);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shownName, folder + QStringLiteral("/<b>notes.txt"));
        // The accepted name comes back as it stands, with .txt, although the type passed in is
        // PNG: no extension is added or swapped here.
        QCOMPARE(chosen, accept ? std::optional<QString>(folder + QStringLiteral("/<b>notes.txt"))
                                : std::nullopt);
    }

    // The folder dialog chooses one folder, not files in it.
    void folderDialogGivesTheChosenFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).canonicalPath();
        // Stays false if no dialog turns up, so the check after the call fails in that case too.
        bool foldersOnly = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                          dialog->acceptMode() == QFileDialog::AcceptOpen;
            // Nothing is selected in the folder, and accepting then has to give the folder itself.
            dialog->setDirectory(folder);
            static_cast<QDialog*>(dialog)->accept();
        });
        QtFileDialogs dialogs;
        const auto chosen = dialogs.chooseFolderToOpen();
        QVERIFY(foldersOnly);
        QCOMPARE(chosen, std::optional<QString>(folder));
    }

    // Save All as New asks once: beside each image, or into a folder chosen
    // next, which starts where it is told; a cancel of either chooses
    // nothing.
    void newFilesPlace_data()
    {
        QTest::addColumn<QString>("button");
        // Has a meaning only in the rows where the folder dialog appears; elsewhere it is a
        // filler.
        QTest::addColumn<bool>("acceptFolder");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<std::optional<NewFilesPlace::Where>>("expected");
        const QStringList question{"question"};
        const QStringList both{"question", "folder"};
        QTest::newRow("next to each image") << "Next to each image" << false << question
                                            << std::optional(NewFilesPlace::Where::NextToEach);
        QTest::newRow("into a folder")
            << "Into a folder…" << true << both << std::optional(NewFilesPlace::Where::IntoFolder);
        // Cancelling the folder dialog ends the whole choice; the question does not come back, so
        // seen holds one entry of each.
        QTest::newRow("folder chooser cancelled")
            << "Into a folder…" << false << both << std::optional<NewFilesPlace::Where>();
        QTest::newRow("cancelled")
            << "Cancel" << false << question << std::optional<NewFilesPlace::Where>();
    }

    void newFilesPlace()
    {
        QFETCH(QString, button);
        QFETCH(bool, acceptFolder);
        QFETCH(QStringList, seen);
        QFETCH(std::optional<NewFilesPlace::Where>, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).canonicalPath();
        QStringList asked;
        QString startedIn;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << QStringLiteral("question");
                // In a lambda a failed check leaves only the lambda. The failure is still recorded
                // for the test.
                QCOMPARE(box->textFormat(), Qt::PlainText);
                for (QAbstractButton* candidate : box->buttons()) {
                    // A button's text can carry an & that marks its shortcut key, so it is taken
                    // out of the copy before comparing with the plain label.
                    if (candidate->text().remove(QLatin1Char('&')) == button)
                        candidate->click();
                }
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                asked << QStringLiteral("folder");
                startedIn = dialog->directory().absolutePath();
                if (acceptFolder)
                    static_cast<QDialog*>(dialog)->accept();
                else
                    dialog->reject();
            }
        });
        timer.start(10);
        QtFileDialogs dialogs;
        const auto chosen = dialogs.chooseNewFilesPlace(folder);
        QCOMPARE(asked, seen);
        // Compared before the values are read: past this line and the early return below, expected
        // is known to hold a value.
        QCOMPARE(chosen.has_value(), expected.has_value());
        // startedIn is filled in only when the folder dialog was shown.
        if (seen.contains(QStringLiteral("folder")))
            QCOMPARE(startedIn, folder);
        if (!chosen)
            return;
        QCOMPARE(chosen->where, *expected);
        // A folder is given only for the choice that needs one; next to each image it stays empty.
        QCOMPARE(chosen->folder,
                 *expected == NewFilesPlace::Where::IntoFolder ? folder : QString());
    }

    void saveFilterHoldsOneType()
    {
        // The whole string is compared, so an added type, a missing case or another order of the
        // extensions fails.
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
        // Both answers go through the same function: the texts are read first, then the button
        // named by the row is clicked, which closes the box and lets the call return.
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
        // Of the path /photos/<b>a.png the question shows just the last part, with its <b> left as
        // typed.
        QCOMPARE(text, QStringLiteral("“<b>a.png” can’t be moved to the trash. Replace it "
                                      "without a way back?"));
        // The reason was passed in as "no space left on device"; its first letter is raised for
        // display.
        QCOMPARE(informative, QStringLiteral("No space left on device"));
        QCOMPARE(format, Qt::PlainText);
    }
};

TRIMLET_TEST(QtFileDialogsTest)
#include "QtFileDialogsTest.moc"
