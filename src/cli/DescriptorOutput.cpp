// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DescriptorOutput.h"

#include <cerrno>
#include <unistd.h>

// Passes a stream's bytes straight to a descriptor and remembers an EPIPE, so that a caller can
// tell a reader that left from other failures.
DescriptorOutput::DescriptorOutput(int descriptor) : m_descriptor(descriptor)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool DescriptorOutput::readerGoneFrom(const QIODevice* device)
{
    const auto* output = dynamic_cast<const DescriptorOutput*>(device);
    return output && output->readerGone();
}

bool DescriptorOutput::isTerminal(const QIODevice* device)
{
    const auto* output = dynamic_cast<const DescriptorOutput*>(device);
    return output && ::isatty(output->m_descriptor) == 1;
}

qint64 DescriptorOutput::readData(char*, qint64)
{
    return -1;
}

qint64 DescriptorOutput::writeData(const char* data, qint64 size)
{
    qint64 written = 0;
    // One write may take only part: of 100 bytes with 60 taken, the next pass offers the last 40.
    while (written < size) {
        const ssize_t count = ::write(m_descriptor, data + written, std::size_t(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A write of nothing sets no errno, so it is given one here: no space left.
            const int error = count < 0 ? errno : ENOSPC;
            m_readerGone = m_readerGone || error == EPIPE;
            setErrorString(qt_error_string(error));
            return -1;
        }
        written += count;
    }
    return written;
}
