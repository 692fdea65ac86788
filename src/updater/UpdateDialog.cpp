// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/UpdateDialog.h"

#include "ui/Style.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the course and the outcome of an update check in one non-modal window, whose widgets are
// made once and then shown or hidden by state. Each show method passes its state and texts to
// present(), which decides what is visible and which button is the default. The dialog neither
// checks nor downloads: it emits a signal for either wish and closes. Its two text labels take
// plain text, so markup in a version or a failure reason appears as typed.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

UpdateDialog::UpdateDialog(QWidget* parent)
    : QDialog(parent), m_headline(plainLabel(this)), m_detail(plainLabel(this)),
      m_busy(new QProgressBar(this)), m_notes(new QPlainTextEdit(this)),
      m_download(new QPushButton(tr("Open Download Page"), this)),
      m_cancel(new QPushButton(tr("Cancel"), this)), m_close(new QPushButton(tr("Close"), this))
{
    setWindowTitle(tr("Software Update"));
    setModal(false);
    setWindowModality(Qt::NonModal);

    m_headline->setFont(Style::headline());
    m_detail->setFont(Style::callout());
    // An empty range makes the bar show activity without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setAccessibleName(tr("Checking for updates"));
    m_notes->setReadOnly(true);
    m_notes->setAccessibleName(tr("Release notes"));
    m_notes->setMinimumHeight(120);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // The roles only place the buttons: the box's own accepted and rejected signals are not
    // connected, each button's click is.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_download, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    // Closes through accept(), so reject() and its cancel signal are not involved.
    connect(m_download, &QPushButton::clicked, this, [this] {
        Q_EMIT downloadRequested();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &UpdateDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &UpdateDialog::reject);

    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(m_headline);
    text->addWidget(m_detail);
    text->addWidget(m_busy);
    text->addWidget(m_notes, 1);
    // Takes the room the notes leave when there are none.
    text->addStretch(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // Needs every widget above, since present() shows and hides them.
    showChecking();
}

// For a new version the notes and the download button must be set before this call; for other
// states they are cleared and hidden here. The default button is chosen by isHidden(), because
// isVisible() is false for all children while the dialog itself is not on screen.
void UpdateDialog::present(State state, const QString& headline, const QString& detail)
{
    m_state = state;
    m_headline->setText(headline);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_busy->setVisible(state == State::Checking);
    m_cancel->setVisible(state == State::Checking);
    m_close->setVisible(state != State::Checking);
    if (state != State::NewVersion) {
        m_notes->clear();
        m_notes->hide();
        m_download->hide();
    }
    (!m_download->isHidden()    ? m_download
     : state == State::Checking ? m_cancel
                                : m_close)
        ->setDefault(true);
    // After the visibility changes, so the size fits what is now shown.
    adjustSize();
}

void UpdateDialog::showChecking()
{
    present(State::Checking, tr("Checking for updates…"), {});
}

void UpdateDialog::showNewVersion(const QString& offered, const QString& running,
                                  const QString& notes, bool canDownload)
{
    // Before present(), which looks at the download button: without a download, Close becomes the
    // default.
    m_notes->setPlainText(notes);
    m_notes->setVisible(!notes.isEmpty());
    m_download->setVisible(canDownload);
    // Both versions go into one arg() call, so a "%2" inside the first would not be replaced by
    // the second.
    present(State::NewVersion, tr("A new version of Trimlet is available."),
            tr("Trimlet %1 is available — you have %2.").arg(offered, running));
}

void UpdateDialog::showUpToDate(const QString& running)
{
    present(State::UpToDate, tr("Trimlet is up to date."), tr("You have Trimlet %1.").arg(running));
}

// An empty reason hides the detail line.
void UpdateDialog::showFailure(const QString& reason)
{
    present(State::Failed, tr("Trimlet could not check for updates."), reason);
}

QString UpdateDialog::headline() const
{
    return m_headline->text();
}

QString UpdateDialog::detail() const
{
    return m_detail->text();
}

QString UpdateDialog::notes() const
{
    return m_notes->toPlainText();
}

// Cancel, Close, Escape and closing the window all end here; only while checking is there
// something to cancel.
void UpdateDialog::reject()
{
    if (m_state == State::Checking)
        Q_EMIT cancelRequested();
    QDialog::reject();
}
