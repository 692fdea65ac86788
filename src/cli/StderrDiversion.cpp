// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StderrDiversion.h"

#include <fcntl.h>
#include <unistd.h>

// Points standard error at /dev/null for the object's lifetime, while m_terminal still writes to
// where it led before. If a step fails, what was opened is closed and standard error stays as it
// was.
StderrDiversion::StderrDiversion()
{
    std::fflush(stderr);
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0)
        return;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::FILE* terminal = null >= 0 ? ::fdopen(saved, "w") : nullptr;
    if (!terminal || ::dup2(null, STDERR_FILENO) < 0) {
        // Once fdopen succeeds the stream owns saved, so fclose closes both.
        if (terminal)
            std::fclose(terminal);
        else
            ::close(saved);
        if (null >= 0)
            ::close(null);
        return;
    }
    ::close(null);
    m_saved = saved;
    m_terminal = terminal;
}

StderrDiversion::~StderrDiversion()
{
    if (m_saved < 0)
        return;
    std::fflush(m_terminal);
    // Flushed before the descriptor is put back, so text still buffered goes to /dev/null.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    std::fclose(m_terminal);
}
