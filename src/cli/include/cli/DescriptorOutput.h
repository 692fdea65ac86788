// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>

// Standard output as the command writes it: each write goes to the file
// descriptor at once, whole, and a write that fails says why in
// errorString(). readerGone() tells the one failure that is no error of
// the run: the reader of a pipe went away (EPIPE), as "| head -1" does once
// it has its line. SIGPIPE must be ignored for that to be heard.
class DescriptorOutput : public QIODevice
{
public:
    // Opened for writing.
    explicit DescriptorOutput(int descriptor);

    bool readerGone() const { return m_readerGone; }
    // Whether device is a DescriptorOutput on a terminal.
    static bool isTerminal(const QIODevice* device);
    // Whether device is a DescriptorOutput whose reader went away.
    static bool readerGoneFrom(const QIODevice* device);

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    const int m_descriptor;
    bool m_readerGone = false;
};
