// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTranslator>

// The messages' curly quotes (’ “ ” and the German „ “) are UTF-8 on the
// terminal whatever its character set: Qt writes UTF-8 only. Where the
// terminal's locale is not UTF-8 they would show as other characters, so
// the command's texts then use plain ones (' and ").
namespace TerminalQuotes {

// Whether the locale named locale, whose character set is codeset (as
// nl_langinfo(CODESET) gives it before Qt changes the locale), wants plain
// quotes: when its character set is not UTF-8. The C and POSIX locales keep
// the curly ones: Qt takes them for C.UTF-8, as most terminals that run
// under them show UTF-8.
bool plainFor(QByteArrayView locale, QByteArrayView codeset);

// text with each curly quote made plain.
QString plain(QString text);

// Installed after the program's translators, it gives their translations,
// or the text itself where none has one, with plain quotes. The arguments
// filled in afterwards, such as file names, keep theirs.
class PlainTranslator : public QTranslator
{
public:
    // translators are asked in order; they must outlive this.
    explicit PlainTranslator(QList<const QTranslator*> translators);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const QList<const QTranslator*> m_translators;
};

} // namespace TerminalQuotes
