// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTranslator>

// The program's English texts, as built for it, installed for as long as
// this lives: a sentence with a count then reads as the program shows it
// ("1 file couldn’t be opened."), which its key alone does not.
class ProgramTexts
{
public:
    ProgramTexts();
    ~ProgramTexts();
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;

    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

// Why Qt's own texts in catalogue ("qtbase_de.qm") are not there to be
// read, as a test that skips without them says; empty when they are, or
// when catalogue is empty.
QString missingQtTexts(const QString& catalogue);
