// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTranslator;

// Loads the program's texts into translator: those of the user's language,
// else the English ones, never none. The English texts are more than their
// keys: they hold the singular and plural of every sentence with a count
// ("1 file couldn’t be opened.", "3 files couldn’t be opened."), which the
// keys alone cannot give. False only when neither is there.
bool loadTranslation(QTranslator& translator);
