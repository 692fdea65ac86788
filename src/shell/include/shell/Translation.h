// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTranslator>

// Loads the program's texts into translator: those of the user's language,
// else the English ones, never none. The English texts are more than their
// keys: they hold the singular and plural of every sentence with a count
// ("1 file couldn’t be opened.", "3 files couldn’t be opened."), which the
// keys alone cannot give. False only when neither is there.
bool loadTranslation(QTranslator& translator);

// Loads Qt's own texts in the user's language into translator: those of the
// file dialog, the standard buttons and the command line's usage lines, as
// the system's Qt installs them. False when the system has none for the
// language, as for English, whose texts are Qt's keys.
bool loadQtTranslation(QTranslator& translator);

// The program's texts and Qt's own in the user's language, installed in the
// application for as long as this lives; it needs the application object.
class Translations
{
public:
    Translations();
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Those installed, in the order the application asks them.
    QList<const QTranslator*> installed() const;

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
};
