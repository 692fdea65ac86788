// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesystem/NativePath.h"

#include <cstdlib>

namespace NativePath {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// starts none (a continuation byte, or one never used).
qsizetype sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isLoneSurrogateAt(const QString& path, qsizetype index)
{
    const QChar c = path[index];
    if (c.isHighSurrogate())
        return index + 1 >= path.size() || !path[index + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return index == 0 || !path[index - 1].isHighSurrogate();
    return false;
}

} // namespace

QString fromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar lead = uchar(bytes[i]);
        const qsizetype length = sequenceLength(lead);
        // Qt's own check decides what counts as valid (overlong forms and
        // encoded surrogates do not), so a name kept as text is exactly
        // one that Qt writes back as the same bytes.
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            path += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            path += QChar(char16_t(kEscapeBase + lead));
            ++i;
        }
    }
    return path;
}

QByteArray toBytes(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto byte = escapedByteAt(path, i);
        if (!byte)
            continue;
        bytes += QStringView(path).sliced(runStart, i - runStart).toUtf8();
        bytes += char(*byte);
        runStart = i + 1;
    }
    bytes += QStringView(path).sliced(runStart).toUtf8();
    return bytes;
}

bool isNameable(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isLoneSurrogateAt(path, i))
            return false;
    }
    return true;
}

std::optional<uchar> escapedByteAt(const QString& path, qsizetype index)
{
    const char16_t c = path[index].unicode();
    if (c < kEscapeBase + 0x80 || c > kEscapeBase + 0xFF || !isLoneSurrogateAt(path, index))
        return std::nullopt;
    return uchar(c - kEscapeBase);
}

QString forDisplay(const QString& path)
{
    QString text = path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapedByteAt(path, i))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString canonical(const QString& path)
{
    char* resolved = ::realpath(toBytes(path).constData(), nullptr);
    if (!resolved)
        return {};
    QString text = fromBytes(resolved);
    std::free(resolved);
    return text;
}

} // namespace NativePath
