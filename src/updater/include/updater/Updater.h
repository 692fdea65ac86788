// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updater/UpdateDialog.h"
#include "updater/UpdateFeed.h"
#include "updater/UpdateFetcher.h"

#include <chrono>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

// Tells the user when a newer Trimlet is out; it never downloads or runs
// anything. It starts checking on its own as soon as it exists: a little
// after launch, then once a day while the program runs. Nothing is kept
// between runs.
class Updater : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl feed;
        QVersionNumber running;
        std::chrono::milliseconds firstCheckDelay{5'000};
        std::chrono::milliseconds interval{24 * 60 * 60 * 1000};
        std::chrono::milliseconds timeout = UpdateFetcher::kDefaultTimeout;
    };

    // What one check came to.
    struct Outcome
    {
        enum class Kind { NewVersion, UpToDate, Failed };
        Kind kind = Kind::Failed;
        UpdateFeed feed; // for NewVersion and UpToDate
        QString failure; // for Failed: the sentence shown to the user
    };

    explicit Updater(Options options, QObject* parent = nullptr);
    ~Updater() override;

    const Options& options() const { return m_options; }

    // A check the user asked for: its progress and its result are shown,
    // without blocking the window. While one is running, it is brought up
    // rather than started again.
    void checkForUpdates();
    bool isChecking() const { return m_fetcher.isFetching(); }
    // The window currently showing a check, if any.
    UpdateDialog* dialog() const { return m_dialog; }

    // The sentence for a failed fetch or an unreadable feed.
    static QString failureSentence(FetchFailure failure, int httpStatus);
    static Outcome evaluate(const FetchResult& result, const QVersionNumber& running);

Q_SIGNALS:
    // After every check that ran to its end, shown or not.
    void checkFinished(const Updater::Outcome& outcome, bool userInitiated);

private:
    void start();
    void checkOnSchedule();
    void begin(bool userInitiated);
    void finish(const FetchResult& result);
    void show(const Outcome& outcome);
    UpdateDialog* openDialog();
    void cancelCheck();
    void openDownloadPage();

    Options m_options;
    UpdateFetcher m_fetcher;
    QTimer m_firstCheck;
    QTimer m_daily;
    QPointer<UpdateDialog> m_dialog;
    QUrl m_downloadPage;
    bool m_userInitiated = false;
    bool m_toldOfNewVersion = false;
};
Q_DECLARE_METATYPE(Updater::Outcome)
