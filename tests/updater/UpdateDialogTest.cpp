// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdateDialog.h"

#include "TestRunner.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Puts the update dialog through its states by direct calls and checks what a user would see and
// which signals come back. Neither a server nor an updater takes part: a test calls one of the
// show methods, then reads the state, the texts and the visibility of the widgets. Every test
// builds its own dialog, so nothing carries over between them. The window is shown before
// visibility is checked, because a child widget counts as visible only while its window is.
class UpdateDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkingShowsProgressAndCancel()
    {
        UpdateDialog dialog;
        dialog.show();
        QVERIFY(!dialog.isModal());
        // A new dialog is already in the checking state, with no call to showChecking().
        QCOMPARE(dialog.state(), UpdateDialog::State::Checking);
        QCOMPARE(dialog.headline(), QStringLiteral("Checking for updates…"));
        QVERIFY(dialog.findChild<QProgressBar*>()->isVisible());
        QVERIFY(dialog.cancelButton()->isVisible());
        QVERIFY(!dialog.closeButton()->isVisible());
        QVERIFY(!dialog.downloadButton()->isVisible());
    }

    // Cancel, Escape and closing the window all stop a running check; once
    // a result is shown there is nothing left to stop.
    void leavingStopsOnlyARunningCheck()
    {
        UpdateDialog dialog;
        QSignalSpy cancelled(&dialog, &UpdateDialog::cancelRequested);
        dialog.show();
        dialog.cancelButton()->click();
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(!dialog.isVisible());

        // Puts the used dialog back into a running check, so that Escape has something to stop and
        // the count goes from 1 to 2.
        dialog.showChecking();
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 2);

        dialog.showUpToDate(QStringLiteral("1.0"));
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        // Still 2: Escape closed the window but asked for no cancel, as the check was over.
        QCOMPARE(cancelled.size(), 2);
    }

    void newVersionShowsNotesAsText_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("canDownload");
        // Both the tags and the entity have to come out of notes() exactly as they went in.
        QTest::newRow("markup, with page") << "<b>Faster</b> &amp; <img src=x>" << true;
        QTest::newRow("no notes, no page") << "" << false;
    }

    void newVersionShowsNotesAsText()
    {
        QFETCH(QString, notes);
        QFETCH(bool, canDownload);
        UpdateDialog dialog;
        QSignalSpy download(&dialog, &UpdateDialog::downloadRequested);
        dialog.show();
        dialog.showNewVersion(QStringLiteral("2.0"), QStringLiteral("1.0"), notes, canDownload);
        QCOMPARE(dialog.state(), UpdateDialog::State::NewVersion);
        QCOMPARE(dialog.detail(), QStringLiteral("Trimlet 2.0 is available — you have 1.0."));
        QCOMPARE(dialog.notes(), notes);
        // Empty notes hide the whole box instead of leaving a blank one.
        QCOMPARE(dialog.findChild<QPlainTextEdit*>()->isVisible(), !notes.isEmpty());
        QVERIFY(!dialog.findChild<QProgressBar*>()->isVisible());
        QVERIFY(!dialog.cancelButton()->isVisible());
        QVERIFY(dialog.closeButton()->isVisible());
        QCOMPARE(dialog.downloadButton()->isVisible(), canDownload);
        // Taking the download sends one signal and also closes the window.
        if (canDownload) {
            dialog.downloadButton()->click();
            QCOMPARE(download.size(), 1);
            QVERIFY(!dialog.isVisible());
        }
    }

    // A later result takes the place of an earlier one, notes and all.
    void resultsReplaceEachOther()
    {
        UpdateDialog dialog;
        dialog.show();
        // Fills the notes and brings up the download button first, so that the failure has
        // something to clear away.
        dialog.showNewVersion(QStringLiteral("2.0"), QStringLiteral("1.0"), QStringLiteral("notes"),
                              true);
        dialog.showFailure(QStringLiteral("The update server did not answer in time."));
        QCOMPARE(dialog.state(), UpdateDialog::State::Failed);
        QCOMPARE(dialog.headline(), QStringLiteral("Trimlet could not check for updates."));
        QCOMPARE(dialog.detail(), QStringLiteral("The update server did not answer in time."));
        QVERIFY(dialog.notes().isEmpty());
        QVERIFY(!dialog.findChild<QPlainTextEdit*>()->isVisible());
        QVERIFY(!dialog.downloadButton()->isVisible());
    }

    // A QLabel left at its default format guesses whether its text is rich, and would swallow the
    // tags in a sentence like this one. So the format is checked on each label that has text.
    void sentencesAreText()
    {
        UpdateDialog dialog;
        const QString reason = QStringLiteral("<b>not</b> bold");
        dialog.showFailure(reason);
        int shown = 0;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The comparison adds 0 or 1, so the total of 1 below means that exactly one label
            // carries the reason.
            shown += label->text() == reason;
        }
        QCOMPARE(shown, 1);
    }
};

TRIMLET_TEST(UpdateDialogTest)
#include "UpdateDialogTest.moc"
