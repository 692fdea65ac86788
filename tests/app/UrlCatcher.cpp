// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlCatcher.h"

#include <QDesktopServices>

namespace {

// Makes one object the handler of each listed scheme on construction and unregisters them on
// destruction; both loops read this table, so they stay matched.
const char* const kSchemes[] = {"https", "http", "file", "mailto", "javascript", "ftp", "data"};

} // namespace

UrlCatcher::UrlCatcher()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
