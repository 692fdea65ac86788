// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/Updater.h"

#include "ui/WebLinks.h"
#include "updater/UpdateDialog.h"

#include <QApplication>
#include <QMainWindow>

namespace {

// The program's window, so the dialog stays in front of it and goes with
// it; none in tests that have no window.
QWidget* dialogParent()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

Updater::Updater(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_fetcher(this), m_firstCheck(this),
      m_daily(this)
{
    m_fetcher.setTimeout(m_options.timeout);
    m_firstCheck.setSingleShot(true);
    connect(&m_firstCheck, &QTimer::timeout, this, &Updater::checkOnSchedule);
    connect(&m_daily, &QTimer::timeout, this, &Updater::checkOnSchedule);
    connect(&m_fetcher, &UpdateFetcher::finished, this, &Updater::finish);
    // The timers start on the thread the updater runs on: one made by a
    // first use on another thread is moved to the application's before
    // this call arrives.
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
}

Updater::~Updater()
{
    if (m_dialog && !m_dialog->parent())
        delete m_dialog;
}

void Updater::start()
{
    m_firstCheck.start(m_options.firstCheckDelay);
    m_daily.start(m_options.interval);
}

void Updater::checkOnSchedule()
{
    // Once told of a new version, the user needs no second reminder this run.
    if (m_toldOfNewVersion || isChecking())
        return;
    m_userInitiated = false;
    m_fetcher.fetch(m_options.feed);
}

void Updater::checkForUpdates()
{
    // A scheduled check already under way becomes the user's.
    if (!isChecking())
        m_fetcher.fetch(m_options.feed);
    m_userInitiated = true;
    UpdateDialog* dialog = openDialog();
    dialog->showChecking();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Updater::finish(const FetchResult& result)
{
    const Outcome outcome = evaluate(result, m_options.running);
    const bool userInitiated = std::exchange(m_userInitiated, false);
    // A scheduled check speaks only of a new version, and only once.
    if (userInitiated || (outcome.kind == Outcome::Kind::NewVersion && !m_toldOfNewVersion))
        show(outcome);
    Q_EMIT checkFinished(outcome, userInitiated);
}

void Updater::show(const Outcome& outcome)
{
    UpdateDialog* dialog = openDialog();
    const QString running = m_options.running.toString();
    switch (outcome.kind) {
    case Outcome::Kind::NewVersion:
        m_toldOfNewVersion = true;
        m_downloadPage = outcome.feed.downloadPage;
        dialog->showNewVersion(outcome.feed.version.toString(), running, outcome.feed.notes,
                               !m_downloadPage.isEmpty());
        break;
    case Outcome::Kind::UpToDate:
        dialog->showUpToDate(running);
        break;
    case Outcome::Kind::Failed:
        dialog->showFailure(outcome.failure);
        break;
    }
    // Shown in front, but a scheduled find does not take the keyboard away.
    dialog->show();
    dialog->raise();
}

UpdateDialog* Updater::openDialog()
{
    if (!m_dialog) {
        m_dialog = new UpdateDialog(dialogParent());
        connect(m_dialog, &UpdateDialog::cancelRequested, this, &Updater::cancelCheck);
        connect(m_dialog, &UpdateDialog::downloadRequested, this, &Updater::openDownloadPage);
    }
    return m_dialog;
}

void Updater::cancelCheck()
{
    if (std::exchange(m_userInitiated, false))
        m_fetcher.cancel();
}

void Updater::openDownloadPage()
{
    if (!m_downloadPage.isEmpty())
        openExternal(m_downloadPage.toString(QUrl::FullyEncoded));
}

Updater::Outcome Updater::evaluate(const FetchResult& result, const QVersionNumber& running)
{
    if (!result.ok())
        return {Outcome::Kind::Failed, {}, failureSentence(result.failure, result.httpStatus)};
    const ParsedFeed parsed = parseUpdateFeed(result.body);
    if (!parsed.ok())
        return {Outcome::Kind::Failed, {}, failureSentence(FetchFailure::Unreadable, 0)};
    const bool newer = compareVersions(parsed.feed.version, running) == VersionOrder::Newer;
    return {newer ? Outcome::Kind::NewVersion : Outcome::Kind::UpToDate, parsed.feed, {}};
}

QString Updater::failureSentence(FetchFailure failure, int httpStatus)
{
    switch (failure) {
    case FetchFailure::None:
        break;
    case FetchFailure::AddressRefused:
        return tr("The update address is not a secure (https) address.");
    case FetchFailure::NoNetwork:
        return tr("The update server could not be reached. Check your network connection.");
    case FetchFailure::ServerError:
        return tr("The update server answered with an error (HTTP %1).").arg(httpStatus);
    case FetchFailure::Unreadable:
        return tr("The update information could not be read.");
    case FetchFailure::TooLarge:
        return tr("The update information is larger than it may be.");
    case FetchFailure::TimedOut:
        return tr("The update server did not answer in time.");
    case FetchFailure::RedirectRefused:
        return tr("The update server sent Trimlet to an address it does not trust.");
    }
    return {};
}
