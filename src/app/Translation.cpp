// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translation.h"

#include <QLocale>
#include <QString>
#include <QTranslator>

// For a de_AT locale, load tries trimlet_de_AT, then shorter names such as trimlet_de; trimlet_en
// follows only if these fail.
bool loadTranslation(QTranslator& translator)
{
    const QString folder = QStringLiteral(":/i18n");
    const QString name = QStringLiteral("trimlet");
    return translator.load(QLocale(), name, QStringLiteral("_"), folder) ||
           translator.load(name + QStringLiteral("_en"), folder);
}
