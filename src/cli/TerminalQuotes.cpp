// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalQuotes.h"

namespace TerminalQuotes {

// Turns typographic quotes into ASCII ones and tells which locales call for it. The C and POSIX
// locales answer false whatever their codeset; others answer true unless the codeset is UTF-8 in
// either spelling. PlainTranslator passes what the wrapped translators give through plain.
bool plainFor(QByteArrayView locale, QByteArrayView codeset)
{
    if (locale == "C" || locale == "POSIX")
        return false;
    return codeset.compare("UTF-8", Qt::CaseInsensitive) != 0 &&
           codeset.compare("utf8", Qt::CaseInsensitive) != 0;
}

QString plain(QString text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0x2018: // ‘
        case 0x2019: // ’
        case 0x201A: // ‚
            c = u'\'';
            break;
        case 0x201C: // “
        case 0x201D: // ”
        case 0x201E: // „
            c = u'"';
            break;
        default:
            break;
        }
    }
    return text;
}

PlainTranslator::PlainTranslator(QList<const QTranslator*> translators)
    : m_translators(std::move(translators))
{}

QString PlainTranslator::translate(const char* context, const char* sourceText,
                                   const char* disambiguation, int n) const
{
    // The first translator with a text wins, so the list's order is the order of preference.
    for (const QTranslator* translator : m_translators) {
        if (QString text = translator->translate(context, sourceText, disambiguation, n);
            !text.isEmpty())
            return plain(std::move(text));
    }
    // Returning a null string instead would let Qt fall back to the source text with its quotes
    // unchanged.
    return plain(QString::fromUtf8(sourceText));
}

} // namespace TerminalQuotes
