// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlCatcher.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTest>

namespace {

const char* const kSchemes[] = {"https", "http", "file", "mailto", "javascript", "ftp", "data"};

// openUrl answers false only when it cannot call the handler: a name the
// catcher has no slot of makes it so.
constexpr char kRefusingHandler[] = "refuse";

} // namespace

UrlCatcher::UrlCatcher(Answer answer)
{
    const char* handler = answer == Answer::Open ? "open" : kRefusingHandler;
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, handler);
}

UrlCatcher::~UrlCatcher()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlCatcher::expectRefusal()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("No such method UrlCatcher::") +
                                            QLatin1String(kRefusingHandler)));
}
