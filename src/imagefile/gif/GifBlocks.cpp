// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifBlocks.h"

#include <algorithm>
#include <QtEndian>

namespace {

constexpr qsizetype kScreenEnd = 13; // header (6) and logical screen (7)
constexpr qsizetype kDescriptorBytes = 9;
constexpr int kExtension = 0x21;
constexpr int kImage = 0x2c;
constexpr int kTrailer = 0x3b;
constexpr int kGraphicControl = 0xf9;

int byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

qsizetype colourTableBytes(int flags)
{
    return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : 0;
}

// The sub-blocks that start at, skipped up to and past their terminator;
// false when they run past the end.
bool skipSubBlocks(QByteArrayView bytes, qsizetype& at)
{
    while (at < bytes.size()) {
        const int size = byteAt(bytes, at++);
        if (size == 0)
            return true;
        at += size;
    }
    return false;
}

} // namespace

namespace ImageFile::GifBlocks {

Walk walk(QByteArrayView bytes)
{
    Walk result;
    if (bytes.size() < kScreenEnd || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return result;
    qsizetype at = kScreenEnd + colourTableBytes(byteAt(bytes, 10));
    // The delay of the next image, from the last control extension before it.
    int delay = -1;
    while (at < bytes.size()) {
        const int block = byteAt(bytes, at++);
        if (block == kTrailer) {
            result.whole = true;
            return result;
        }
        if (block == kExtension) {
            if (at >= bytes.size())
                return result;
            const int label = byteAt(bytes, at++);
            // A control extension's first sub-block: flags, delay, index.
            if (label == kGraphicControl && at + 1 < bytes.size()) {
                const int size = byteAt(bytes, at);
                result.transparent =
                    result.transparent || (size >= 1 && (byteAt(bytes, at + 1) & 1));
                if (size >= 3 && at + 3 < bytes.size())
                    delay = qFromLittleEndian<quint16>(bytes.data() + at + 2) * 10;
            }
        } else if (block == kImage) {
            if (at + kDescriptorBytes >= bytes.size())
                return result;
            // The descriptor, its colour table, the code size, then the data.
            at += kDescriptorBytes + colourTableBytes(byteAt(bytes, at + 8)) + 1;
            result.delays << delay;
            delay = -1;
        } else {
            return result;
        }
        if (!skipSubBlocks(bytes, at))
            return result;
    }
    return result;
}

void takeDelays(const Walk& walked, QList<int>& delays)
{
    for (qsizetype i = 0; i < std::min(walked.images(), delays.size()); ++i) {
        if (walked.delays[i] >= 0)
            delays[i] = walked.delays[i];
    }
}

} // namespace ImageFile::GifBlocks
