// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
// Opens an http(s) address in the default browser; anything else, or text
// that is no address at all, is ignored without a word.
void openExternal(const QString& address);
