// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoreAppsMenu.h"

#include "MoreApps.h"
#include "TestRunner.h"
#include "ui/WebLinks.h"
#include "UrlCatcher.h"

#include <memory>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The submenus come back in menu order and plain actions are left out, so an index into the list
// can be matched with the same index in moreAppCategories().
QList<QMenu*> submenusOf(const QMenu& menu)
{
    QList<QMenu*> submenus;
    for (QAction* action : menu.actions())
        if (action->menu())
            submenus << action->menu();
    return submenus;
}

} // namespace

// Each test that needs a menu builds its own, and expected texts and pages are read from
// moreAppCategories(), so rewording an entry needs no change here. Adding or moving entries does:
// the sizes are fixed numbers.
class MoreAppsMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuHoldsOneSubmenuPerCategoryInOrder()
    {
        // With a null parent no other widget owns the menu, so the unique_ptr may delete it.
        const std::unique_ptr<QMenu> menu(createMoreAppsMenu(nullptr));
        QCOMPARE(menu->title(), QStringLiteral("&More Apps"));
        const QList<QMenu*> submenus = submenusOf(*menu);
        // A failed QCOMPARE leaves the test, so the loop below never indexes counts past its six
        // entries.
        QCOMPARE(submenus.size(), 6);
        const QList<qsizetype> counts{7, 6, 5, 4, 4, 3};
        for (int i = 0; i < submenus.size(); ++i) {
            QCOMPARE(submenus[i]->title(), moreAppCategories()[i].name);
            QCOMPARE(submenus[i]->actions().size(), counts[i]);
        }
    }

    void catalogIsWhatTheMenuNeeds()
    {
        const QHash<QString, MoreApp>& catalog = moreAppCatalog();
        QCOMPARE(catalog.size(), 17);
        const QRegularExpression slugForm(QStringLiteral("^[a-z]+$"));
        for (auto it = catalog.cbegin(); it != catalog.cend(); ++it) {
            QCOMPARE(it.key(), it->slug);
            QVERIFY2(slugForm.match(it->slug).hasMatch(), qPrintable(it->slug));
            QVERIFY(!it->name.isEmpty() && !it->blurb.isEmpty());
        }
        // The set folds repeated slugs together while listings counts each one: the submenu sizes
        // 7, 6, 5, 4, 4 and 3 make 29 listings for 17 distinct slugs.
        QSet<QString> listed;
        int listings = 0;
        for (const MoreAppCategory& category : moreAppCategories()) {
            for (const MoreApp& app : category.apps)
                listed << app.slug;
            listings += int(category.apps.size());
        }
        QCOMPARE(listed.size(), catalog.size());
        // Strictly more, because entryInTwoCategoriesOpensTheSamePageFromBoth() fails unless some
        // entry is repeated.
        QVERIFY(listings > catalog.size());
    }

    void itemReadsNameDashBlurb()
    {
        const std::unique_ptr<QMenu> menu(createMoreAppsMenu(nullptr));
        const MoreApp& first = moreAppCategories().first().apps.first();
        QCOMPARE(submenusOf(*menu).first()->actions().first()->text(),
                 first.name + QStringLiteral(" \u2014 ") + first.blurb);
    }

    void everyItemOpensItsOwnPage()
    {
        const std::unique_ptr<QMenu> menu(createMoreAppsMenu(nullptr));
        const QList<QMenu*> submenus = submenusOf(*menu);
        for (int i = 0; i < submenus.size(); ++i) {
            const QList<MoreApp>& apps = moreAppCategories()[i].apps;
            for (int j = 0; j < apps.size(); ++j) {
                // A new catcher for each item, as the comparison is with the whole list: one
                // trigger must open exactly one page.
                UrlCatcher catcher;
                submenus[i]->actions()[j]->trigger();
                // The slug is joined to the base URL with no separator added between them.
                QCOMPARE(catcher.opened(), QList<QUrl>{appPagesBaseURL().toString() + apps[j].slug +
                                                       QStringLiteral(".html")});
            }
        }
    }

    void entryInTwoCategoriesOpensTheSamePageFromBoth()
    {
        const std::unique_ptr<QMenu> menu(createMoreAppsMenu(nullptr));
        const QList<QMenu*> submenus = submenusOf(*menu);
        // The first entry that a later category lists again.
        for (int i = 0; i < submenus.size(); ++i) {
            // Starting after i compares each pair of submenus once and never one with itself.
            for (int j = i + 1; j < submenus.size(); ++j) {
                for (QAction* a : submenus[i]->actions()) {
                    for (QAction* b : submenus[j]->actions()) {
                        // The text holds both name and blurb, so equal texts are taken as the same
                        // entry.
                        if (a->text() != b->text())
                            continue;
                        UrlCatcher catcher;
                        a->trigger();
                        b->trigger();
                        QCOMPARE(catcher.opened().size(), 2);
                        QCOMPARE(catcher.opened()[0], catcher.opened()[1]);
                        // One pair is enough; running out of pairs reaches QFAIL, so the test
                        // can't pass without comparing anything.
                        return;
                    }
                }
            }
        }
        QFAIL("no entry is listed in two categories");
    }

    void slugMissingFromTheCatalogIsSkipped()
    {
        const QList<MoreApp>& all = moreAppCategories().first().apps;
        // The unknown slug stands between two known ones, to show that those after it are kept and
        // stay in order.
        const MoreAppCategory category =
            cat(QStringLiteral("Some"), {all[0].slug, QStringLiteral("nosuchapp"), all[1].slug});
        QCOMPARE(category.name, QStringLiteral("Some"));
        QCOMPARE(category.apps.size(), 2);
        QCOMPARE(category.apps[0].slug, all[0].slug);
        QCOMPARE(category.apps[1].slug, all[1].slug);
        // With no known slug at all, the category has an empty list.
        QVERIFY(cat(QStringLiteral("None"), {QStringLiteral("nosuchapp")}).apps.isEmpty());
    }
};

TRIMLET_TEST(MoreAppsMenuTest)
#include "MoreAppsMenuTest.moc"
