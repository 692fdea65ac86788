// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramTexts.h"

#include <QCoreApplication>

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
