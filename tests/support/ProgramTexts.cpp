// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

// Loads the English catalogue from the translations folder fixed at build time and installs it,
// with success recorded only when both steps work; the destructor undoes the installation.
ProgramTexts::ProgramTexts()
{
    m_loaded =
        m_translator.load(QStringLiteral("trimlet_en"), QStringLiteral(TRIMLET_TRANSLATIONS_DIR)) &&
        QCoreApplication::installTranslator(&m_translator);
}

ProgramTexts::~ProgramTexts()
{
    if (m_loaded)
        QCoreApplication::removeTranslator(&m_translator);
}

QString missingQtTexts(const QString& catalogue)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // An empty name asks for no catalogue, so nothing counts as missing.
    if (catalogue.isEmpty() || QFileInfo::exists(folder + u'/' + catalogue))
        return {};
    return QStringLiteral("Qt's texts for the language are not installed (%1 in %2)")
        .arg(catalogue, folder);
}
