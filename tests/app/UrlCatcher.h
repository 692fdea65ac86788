// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser while it lives: every address handed to
// QDesktopServices::openUrl, in any of the schemes a page might come in,
// is kept instead of opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;

    const QList<QUrl>& opened() const { return m_opened; }

public Q_SLOTS:
    void open(const QUrl& url) { m_opened << url; }

private:
    QList<QUrl> m_opened;
};
