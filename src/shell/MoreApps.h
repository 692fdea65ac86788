// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The maker's other applications, listed in the More Apps menu.
struct MoreApp
{
    QString slug; // lower-case letters; names the application's web page
    QString name;
    QString blurb;
};

// One submenu of the More Apps menu.
struct MoreAppCategory
{
    QString name;
    QList<MoreApp> apps;
};

// Every application, by slug. Built on first use, once, and never changed.
const QHash<QString, MoreApp>& moreAppCatalog();
// The named category of the catalog's entries for slugs, in their order; a
// slug the catalog lacks is left out.
MoreAppCategory cat(const QString& name, const QStringList& slugs);
// The submenus in menu order. Built on first use, once, and never changed.
const QList<MoreAppCategory>& moreAppCategories();
