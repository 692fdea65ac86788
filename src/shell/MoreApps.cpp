// SPDX-License-Identifier: GPL-3.0-or-later
#include "MoreApps.h"

namespace {

// Holds the fixed table of applications and sorts them into the categories the menu shows. The
// first call of moreAppCategories() runs buildCategories(), which calls cat() for each category;
// cat() looks the slugs up through moreAppCatalog(), which builds the catalog if it is not there
// yet. Callers therefore need no set-up call and may start with either accessor. Slugs tie the two
// lists together, and a category holds copies of the catalog's entries.
QHash<QString, MoreApp> buildCatalog()
{
    // Fields stand in the order MoreApp declares them: slug, name, blurb. Slugs must differ, as
    // the insert below replaces an earlier entry of the same slug. A new row shows in the menu
    // only once a category in buildCategories() lists its slug.
    const MoreApp table[] = {
        {QStringLiteral("palettora"), QStringLiteral("Palettora"),
         QStringLiteral("Colour palettes from any picture")},
        {QStringLiteral("snipwell"), QStringLiteral("Snipwell"),
         QStringLiteral("Screen clippings, sorted as you take them")},
        {QStringLiteral("framewick"), QStringLiteral("Framewick"),
         QStringLiteral("Borders and mats for photos")},
        {QStringLiteral("hueloom"), QStringLiteral("Hueloom"),
         QStringLiteral("Gradients woven from two colours")},
        {QStringLiteral("glyphet"), QStringLiteral("Glyphet"),
         QStringLiteral("Browse every character of a font")},
        {QStringLiteral("tidypane"), QStringLiteral("Tidypane"),
         QStringLiteral("Arrange windows on a grid")},
        {QStringLiteral("pixmend"), QStringLiteral("Pixmend"),
         QStringLiteral("Resize and convert images in batches")},
        {QStringLiteral("rulerly"), QStringLiteral("Rulerly"),
         QStringLiteral("Measure anything on the screen")},
        {QStringLiteral("notchbook"), QStringLiteral("Notchbook"),
         QStringLiteral("Plain notes, one line at a time")},
        {QStringLiteral("clipkeel"), QStringLiteral("Clipkeel"),
         QStringLiteral("A history of what you copied")},
        {QStringLiteral("sortlark"), QStringLiteral("Sortlark"),
         QStringLiteral("Rename and file documents by rules")},
        {QStringLiteral("tintvane"), QStringLiteral("Tintvane"),
         QStringLiteral("Pick colours from the screen")},
        {QStringLiteral("scanfern"), QStringLiteral("Scanfern"),
         QStringLiteral("Paper scans straightened and cleaned")},
        {QStringLiteral("tilewright"), QStringLiteral("Tilewright"),
         QStringLiteral("Seamless patterns from a single tile")},
        {QStringLiteral("mosaicet"), QStringLiteral("Mosaicet"),
         QStringLiteral("Contact sheets of whole folders")},
        {QStringLiteral("quietsum"), QStringLiteral("Quietsum"),
         QStringLiteral("Check that copied files match")},
        {QStringLiteral("batchowl"), QStringLiteral("Batchowl"),
         QStringLiteral("Run one command over many files")},
    };
    // A hash keeps no order, so the order of the rows above has no effect on the menu; that comes
    // from the slug lists in buildCategories().
    QHash<QString, MoreApp> catalog;
    for (const MoreApp& app : table)
        catalog.insert(app.slug, app);
    return catalog;
}

// Both the categories and the slugs within them are in menu order. A slug may stand in several
// categories, as "tilewright" does in Images and Colour. One that is misspelt drops out without a
// message, so check each against the table.
QList<MoreAppCategory> buildCategories()
{
    return {
        cat(QStringLiteral("Images"),
            {QStringLiteral("pixmend"), QStringLiteral("framewick"), QStringLiteral("scanfern"),
             QStringLiteral("mosaicet"), QStringLiteral("tilewright"), QStringLiteral("snipwell"),
             QStringLiteral("palettora")}),
        cat(QStringLiteral("Colour"),
            {QStringLiteral("palettora"), QStringLiteral("hueloom"), QStringLiteral("tintvane"),
             QStringLiteral("tilewright"), QStringLiteral("glyphet"), QStringLiteral("framewick")}),
        cat(QStringLiteral("Desktop"),
            {QStringLiteral("tidypane"), QStringLiteral("rulerly"), QStringLiteral("clipkeel"),
             QStringLiteral("snipwell"), QStringLiteral("tintvane")}),
        cat(QStringLiteral("Files"), {QStringLiteral("sortlark"), QStringLiteral("quietsum"),
                                      QStringLiteral("batchowl"), QStringLiteral("mosaicet")}),
        cat(QStringLiteral("Writing"), {QStringLiteral("notchbook"), QStringLiteral("glyphet"),
                                        QStringLiteral("clipkeel"), QStringLiteral("scanfern")}),
        cat(QStringLiteral("Automation"),
            {QStringLiteral("batchowl"), QStringLiteral("pixmend"), QStringLiteral("sortlark")}),
    };
}

} // namespace

const QHash<QString, MoreApp>& moreAppCatalog()
{
    // A local static is initialised once, on the first call, even if threads race for it; the
    // reference handed out stays good until the program's statics are destroyed.
    static const QHash<QString, MoreApp> catalog = buildCatalog();
    return catalog;
}

MoreAppCategory cat(const QString& name, const QStringList& slugs)
{
    // Starts with no applications, so a list of unknown slugs gives a named but empty category,
    // not an error.
    MoreAppCategory category{name, {}};
    const QHash<QString, MoreApp>& catalog = moreAppCatalog();
    for (const QString& slug : slugs) {
        const auto found = catalog.constFind(slug);
        // For the slugs "pixmend", "nosuch", "batchowl" the result holds Pixmend and then
        // Batchowl, with no gap between them.
        if (found != catalog.constEnd())
            category.apps.append(*found);
    }
    return category;
}

const QList<MoreAppCategory>& moreAppCategories()
{
    // Building this calls into the catalog's static, so the catalog must not in turn ask for the
    // categories: entering a static's initialisation again from within itself is undefined.
    static const QList<MoreAppCategory> categories = buildCategories();
    return categories;
}
