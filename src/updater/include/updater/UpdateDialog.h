// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater's one window, never modal: a busy line while a check runs,
// then what it found. Everything it shows is plain text, the release notes
// included, since they come from outside.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    enum class State { Checking, NewVersion, UpToDate, Failed };

    explicit UpdateDialog(QWidget* parent = nullptr);

    void showChecking();
    // canDownload offers the button that asks for the download page.
    void showNewVersion(const QString& offered, const QString& running, const QString& notes,
                        bool canDownload);
    void showUpToDate(const QString& running);
    // reason: one short sentence saying what went wrong.
    void showFailure(const QString& reason);

    State state() const { return m_state; }
    QString headline() const;
    QString detail() const;
    QString notes() const;
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }

Q_SIGNALS:
    // The user stopped the running check (Cancel, Escape or closing the window).
    void cancelRequested();
    void downloadRequested();

public Q_SLOTS:
    void reject() override;

private:
    void present(State state, const QString& headline, const QString& detail);

    State m_state = State::Checking;
    QLabel* m_headline;
    QLabel* m_detail;
    QProgressBar* m_busy;
    QPlainTextEdit* m_notes;
    QPushButton* m_download;
    QPushButton* m_cancel;
    QPushButton* m_close;
};
