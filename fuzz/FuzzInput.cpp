// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzInput.h"

#include <QCoreApplication>
#include <sys/mman.h>
#include <unistd.h>

// The application object is made once, before the first input: plugins are
// found through it, and Qt keeps it for the life of the process. Qt's
// warnings about broken files would print for nearly every input and slow
// the fuzzer down; they are dropped, as a normal run never shows them. No
// event loop runs, so Qt is kept off GLib, whose per-thread state a codec's
// worker threads would leave behind as leaks.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qputenv("QT_NO_GLIB", "1");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

namespace FuzzInput {

QString write(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("trimlet-fuzz-input", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        return {};
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(fd, data + written, size - written, off_t(written));
        if (n <= 0)
            return {};
        written += std::size_t(n);
    }
    // Opened through /proc, every reader gets its own offset from 0.
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace FuzzInput
