// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>
#include <QUrl>

// The web pages the program links to: its help page and one page per
// application of the More Apps menu, all under one base address chosen at
// build time.

// The base address of the application pages, ending in "/apps/".
QUrl appPagesBaseURL();
QUrl helpPageURL();
// The page of one application of the catalog, named by its slug.
QUrl appPageURL(const QString& slug);

// What became of an address handed to openExternal.
enum class LinkResult {
    Opened,
    Ignored,   // no web page: nothing to say
    NoBrowser, // the desktop could start no browser for it
};

// Opens an http(s) address in the default browser; anything else, or text
// that is no address at all, is ignored without a word.
LinkResult openExternal(const QString& address);

// Opens page as openExternal does; when no browser can be started, hands
// tell the sentence that says so of the page titled title.
void openPage(const QUrl& page, const QString& title,
              const std::function<void(const QString& sentence)>& tell);
