// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/MessageFilter.h"

#include <atomic>
#include <QString>
#include <QtGlobal>

namespace MessageFilter {

namespace {

// Drops Qt messages below critical and sends the rest to the file last set, or, while that is
// null, to the handler installed before.
QtMessageHandler previousHandler = nullptr;
// Read from whichever thread logs.
std::atomic<std::FILE*> criticalOutput = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    // One load, so the file tested is the file used.
    if (std::FILE* to = criticalOutput.load()) {
        std::fprintf(to, "%s\n",
                     qFormatLogMessage(type, context, message).toLocal8Bit().constData());
        // Qt aborts after a fatal message, which could lose buffered text.
        std::fflush(to);
    } else if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

void install()
{
    previousHandler = qInstallMessageHandler(filter);
}

void sendCriticalTo(std::FILE* to)
{
    criticalOutput.store(to);
}

} // namespace MessageFilter
