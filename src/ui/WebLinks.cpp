// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WebLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>

QUrl appPagesBaseURL()
{
    return QUrl(QStringLiteral(TRIMLET_WEB_BASE_URL));
}

QUrl helpPageURL()
{
    return appPageURL(QStringLiteral("trimlet"));
}

QUrl appPageURL(const QString& slug)
{
    return appPagesBaseURL().resolved(QUrl(slug + QStringLiteral(".html")));
}

LinkResult openExternal(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Only web pages: a file: or custom-scheme address would hand the
    // browser's job to whatever program claims it.
    const bool web =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty())
        return LinkResult::Ignored;
    return QDesktopServices::openUrl(url) ? LinkResult::Opened : LinkResult::NoBrowser;
}

void openPage(const QUrl& page, const QString& title,
              const std::function<void(const QString& sentence)>& tell)
{
    // Otherwise the menu item would do nothing at all, with no hint why.
    if (openExternal(page.toString(QUrl::FullyEncoded)) == LinkResult::NoBrowser && tell)
        tell(QCoreApplication::translate("WebLinks", "Couldn’t open a web browser for “%1”.")
                 .arg(title));
}
