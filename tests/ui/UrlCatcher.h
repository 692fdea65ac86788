// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser while it lives: every address handed to
// QDesktopServices::openUrl, in any of the schemes a page might come in,
// is kept instead of opened. A refusing catcher plays a desktop where no
// browser can be started: openUrl then answers false, and keeps nothing.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    enum class Answer { Open, Refuse };

    explicit UrlCatcher(Answer answer = Answer::Open);
    ~UrlCatcher() override;

    const QList<QUrl>& opened() const { return m_opened; }

    // Before each address a refusing catcher is handed: Qt says that it
    // could not pass it on, which the test then expects.
    static void expectRefusal();

public Q_SLOTS:
    void open(const QUrl& url) { m_opened << url; }

private:
    QList<QUrl> m_opened;
};
