// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>

bool loadTranslation(QTranslator& translator)
{
    const QString folder = QStringLiteral(":/i18n");
    const QString name = QStringLiteral("trimlet");
    return translator.load(QLocale(), name, QStringLiteral("_"), folder) ||
           translator.load(name + QStringLiteral("_en"), folder);
}

bool loadQtTranslation(QTranslator& translator)
{
    // The widgets' and the command line's texts are all in qtbase; the
    // "qt" catalogue beside it would pull in every other module's too.
    return translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

Translations::Translations()
{
    if (loadTranslation(m_program))
        QCoreApplication::installTranslator(&m_program);
    if (loadQtTranslation(m_qt))
        QCoreApplication::installTranslator(&m_qt);
}

Translations::~Translations()
{
    QCoreApplication::removeTranslator(&m_qt);
    QCoreApplication::removeTranslator(&m_program);
}
