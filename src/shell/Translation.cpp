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
    m_programInstalled =
        loadTranslation(m_program) && QCoreApplication::installTranslator(&m_program);
    m_qtInstalled = loadQtTranslation(m_qt) && QCoreApplication::installTranslator(&m_qt);
}

QList<const QTranslator*> Translations::installed() const
{
    // The last installed is asked first.
    QList<const QTranslator*> translators;
    if (m_qtInstalled)
        translators << &m_qt;
    if (m_programInstalled)
        translators << &m_program;
    return translators;
}

Translations::~Translations()
{
    QCoreApplication::removeTranslator(&m_qt);
    QCoreApplication::removeTranslator(&m_program);
}
