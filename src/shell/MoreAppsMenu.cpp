// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoreAppsMenu.h"

#include "MoreApps.h"
#include "ui/WebLinks.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

// Turns the categories of moreAppCategories() into a menu with submenus, each item opening its
// application's page. This struct lends the free function a tr() with the context "MoreAppsMenu".
struct MoreAppsMenuText
{
    Q_DECLARE_TR_FUNCTIONS(MoreAppsMenu)
};

} // namespace

QMenu* createMoreAppsMenu(QWidget* parent, std::function<void(const QString& sentence)> tell)
{
    auto* menu = new QMenu(MoreAppsMenuText::tr("&More Apps"), parent);
    for (const MoreAppCategory& category : moreAppCategories()) {
        // Category titles are the maker's product names, shown as they are.
        QMenu* submenu = menu->addMenu(category.name);
        for (const MoreApp& app : category.apps) {
            const QString text = MoreAppsMenuText::tr("%1 — %2").arg(app.name, app.blurb);
            QAction* action = submenu->addAction(text);
            // The lambda holds copies because it runs after this function and its loops are done;
            // with menu as the context, the connection ends with the menu.
            QObject::connect(action, &QAction::triggered, menu,
                             [page = appPageURL(app.slug), name = app.name, tell] {
                                 openPage(page, name, tell);
                             });
        }
    }
    return menu;
}
