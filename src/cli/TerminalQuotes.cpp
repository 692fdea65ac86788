// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalQuotes.h"

namespace TerminalQuotes {

bool plainFor(QByteArrayView, QByteArrayView)
{
    return false;
}

QString plain(QString text)
{
    return text;
}

PlainTranslator::PlainTranslator(QList<const QTranslator*> translators)
    : m_translators(std::move(translators))
{}

QString PlainTranslator::translate(const char* context, const char* sourceText,
                                   const char* disambiguation, int n) const
{
    for (const QTranslator* translator : m_translators) {
        if (QString text = translator->translate(context, sourceText, disambiguation, n);
            !text.isEmpty())
            return text;
    }
    return QString::fromUtf8(sourceText);
}

} // namespace TerminalQuotes
