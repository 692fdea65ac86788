// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrimReport.h"

#include "cli/TrimOptions.h"
#include "filesystem/NativePath.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

using Kind = TrimOutcome::Kind;

// Gives "640x480" for a size of 640 by 480.
QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The code in lowercase hexadecimal, zero-padded on the left: hex(0x1b, 4) is "001b". digits is a
// minimum width, so a longer value is not cut.
QString hex(ushort code, int digits)
{
    return QStringLiteral("%1").arg(code, digits, 16, QLatin1Char('0'));
}

QJsonObject sizeObject(QSize size)
{
    return {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}};
}

// A rectangle as its size with x and y beside.
QJsonObject rectObject(const QRect& rect)
{
    QJsonObject object = sizeObject(rect.size());
    object.insert(QStringLiteral("x"), rect.x());
    object.insert(QStringLiteral("y"), rect.y());
    return object;
}

// WriteFailed and AlreadyWritten leave the switch and share "failed"; in the JSON, only the reason
// text can tell them apart.
QString outcomeName(Kind kind)
{
    switch (kind) {
    case Kind::Skipped:
        return QStringLiteral("skipped");
    case Kind::NoArtwork:
        return QStringLiteral("no-artwork");
    case Kind::Unchanged:
        return QStringLiteral("unchanged");
    case Kind::Trimmed:
        return QStringLiteral("trimmed");
    case Kind::Left:
        return QStringLiteral("left");
    case Kind::WriteFailed:
    case Kind::AlreadyWritten:
        break;
    }
    return QStringLiteral("failed");
}

// " (4 frames, margin 8, lossless)": what shaped the line's rectangle, or
// nothing when it is the plain trim of a still image.
QString notes(const TrimOutcome& outcome, bool withFrames)
{
    // Notes are collected in a fixed order and joined at the end, so any subset of them reads
    // correctly without stray commas.
    QStringList notes;
    if (withFrames && outcome.frames > 1)
        notes << QStringLiteral("%1 frames").arg(outcome.frames);
    if (outcome.margin)
        notes << QStringLiteral("margin %1").arg(*outcome.margin);
    if (!outcome.background.isEmpty())
        notes << QStringLiteral("background ") + outcome.background;
    if (outcome.ignoreSpecks)
        notes << QStringLiteral("ignore-specks %1").arg(*outcome.ignoreSpecks);
    // Unset and false both add nothing here, whereas jsonLine reports an explicit false.
    if (outcome.lossless.value_or(false))
        notes << QStringLiteral("lossless");
    // The last percent sign has no digit after it, so arg() leaves it as text: 60 gives "max
    // remove 60 %".
    if (outcome.maxRemove)
        notes << QStringLiteral("max remove %1 %").arg(*outcome.maxRemove);
    // Tests that the count is set, not that it is above zero: 0 gives "shared by 0 images", 1
    // gives "shared by 1 image".
    if (outcome.sharedBy)
        notes << QStringLiteral("shared by %1 image%2")
                     .arg(*outcome.sharedBy)
                     .arg(*outcome.sharedBy == 1 ? "" : "s");
    if (!outcome.pad.isEmpty())
        notes << QStringLiteral("pad ") + outcome.pad;
    if (!outcome.padTo.isEmpty())
        notes << QStringLiteral("pad-to ") + outcome.padTo;
    if (outcome.canvas)
        notes << QStringLiteral("canvas %1+%2+%3")
                     .arg(sizeText(outcome.canvas->size()))
                     .arg(outcome.canvas->x())
                     .arg(outcome.canvas->y());
    // The leading space belongs to the note, so callers can append the result unconditionally.
    return notes.isEmpty() ? QString()
                           : QStringLiteral(" (%1)").arg(notes.join(QStringLiteral(", ")));
}

} // namespace

namespace TrimReport {

QString escaped(const QString& path)
{
    QString text;
    text.reserve(path.size());
    // Walks UTF-16 units, not whole characters. The two halves of a valid surrogate pair are
    // copied one after the other and so stay intact.
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        const ushort code = c.unicode();
        if (const auto byte = NativePath::escapedByteAt(path, i))
            text += QStringLiteral("\\x") + hex(*byte, 2);
        else if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            text += QStringLiteral("\\t");
        else if (code < 0x20 || code == 0x7f)
            text += QStringLiteral("\\x") + hex(code, 2);
        else if (code >= 0x80 && code < 0xa0)
            text += QStringLiteral("\\u") + hex(code, 4);
        else
            text += c;
    }
    return text;
}

QString textLine(const QString& path, const TrimOutcome& outcome)
{
    const QString name = escaped(path);
    switch (outcome.kind) {
    case Kind::NoArtwork:
        return name + QStringLiteral(": no artwork") + notes(outcome, false);
    case Kind::Unchanged:
        return name + QStringLiteral(": unchanged") + notes(outcome, false);
    case Kind::Trimmed:
        // A 640x480 image that keeps 100x80 at (10, 20) gives "a.png: 640x480 -> 100x80+10+20".
        // Only this case passes true to notes, so a frame count appears only for trimmed images.
        return QStringLiteral("%1: %2 -> %3+%4+%5")
                   .arg(name, sizeText(outcome.size), sizeText(outcome.kept.size()))
                   .arg(outcome.kept.x())
                   .arg(outcome.kept.y()) +
               notes(outcome, true);
    // These are exactly the kinds errorLine words, so each outcome has its line from one of the
    // two functions and an empty string from the other. A kind added later needs a place in both.
    case Kind::Skipped:
    case Kind::WriteFailed:
    case Kind::AlreadyWritten:
    case Kind::Left:
        break;
    }
    return {};
}

QString targetNote(const TrimOutcome& outcome, bool dryRun)
{
    // The result starts with "; " because it continues the line from textLine and is not a line of
    // its own.
    if (outcome.kind != Kind::Trimmed || outcome.target.isEmpty())
        return {};
    return (dryRun ? QStringLiteral("; would write ") : QStringLiteral("; wrote ")) +
           escaped(outcome.target);
}

QString fromProgram(const QString& text)
{
    return QStringLiteral("trimlet: ") + text;
}

// Paths and targets are escaped here, but reason is inserted as it stands.
QString errorLine(const QString& path, const TrimOutcome& outcome)
{
    switch (outcome.kind) {
    case Kind::Skipped:
    case Kind::Left:
        return fromProgram(escaped(path) + QStringLiteral(": ") + outcome.reason);
    case Kind::WriteFailed:
        return fromProgram(escaped(outcome.target) + QStringLiteral(": ") + outcome.reason);
    case Kind::AlreadyWritten:
        // All three texts go into one arg() call, which substitutes them in a single pass, so a
        // "%2" inside a file name is not taken for a placeholder.
        return fromProgram(CommandLine::tr("%1: %2; %3 not written")
                               .arg(escaped(outcome.target), outcome.reason, escaped(path)));
    case Kind::NoArtwork:
    case Kind::Unchanged:
    case Kind::Trimmed:
        break;
    }
    return {};
}

namespace {

// Sets field to name, which JSON can hold as it is when it is UTF-8; a name
// that is not would be a lone surrogate, refused by strict readers, so it
// is the escaped form the text report shows, with its bytes in
// field_base64 beside it.
void insertName(QJsonObject& object, const QString& field, const QString& name)
{
    if (NativePath::isNameable(name)) {
        object.insert(field, name);
        return;
    }
    // The escaped form is for reading; the base64 beside it carries the bytes from
    // NativePath::toBytes. Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    object.insert(field, escaped(name));
    object.insert(field + QStringLiteral("_base64"),
                  QString::fromLatin1(NativePath::toBytes(name).toBase64()));
}

} // namespace

QByteArray jsonLine(const QString& path, const TrimOutcome& outcome)
{
    // QJsonObject keeps its keys sorted, so the order of the inserts below does not affect the
    // output. Apart from outcome and path, a key is left out when its value is unknown or not
    // given, rather than written as null.
    QJsonObject object{{QStringLiteral("outcome"), outcomeName(outcome.kind)}};
    insertName(object, QStringLiteral("path"), path);
    // A default QSize or QRect is invalid, which is how an image that was never decoded ends up
    // without size and kept.
    if (outcome.size.isValid())
        object.insert(QStringLiteral("size"), sizeObject(outcome.size));
    if (outcome.kept.isValid())
        object.insert(QStringLiteral("kept"), rectObject(outcome.kept));
    if (outcome.frames > 1)
        object.insert(QStringLiteral("frames"), outcome.frames);
    if (outcome.margin)
        object.insert(QStringLiteral("margin"), *outcome.margin);
    if (!outcome.background.isEmpty())
        object.insert(QStringLiteral("background"), outcome.background);
    if (outcome.ignoreSpecks)
        object.insert(QStringLiteral("ignore_specks"), *outcome.ignoreSpecks);
    // Tests whether the option is set, not its value, so false is written too.
    if (outcome.lossless)
        object.insert(QStringLiteral("lossless"), *outcome.lossless);
    if (outcome.maxRemove)
        object.insert(QStringLiteral("max_remove"), *outcome.maxRemove);
    if (outcome.sharedBy) {
        // A null shared rectangle leaves only the count, as in {"images":3}; otherwise x, y, width
        // and height accompany it.
        QJsonObject shared = outcome.shared.isValid() ? rectObject(outcome.shared) : QJsonObject();
        shared.insert(QStringLiteral("images"), *outcome.sharedBy);
        object.insert(QStringLiteral("same_rect"), shared);
    }
    // The suffix picks the key, so at most one of the two appears: "5%" loses its last character
    // and gives pad_percent 5, "10" gives pad 10. An empty pad fails both tests and adds neither.
    if (outcome.pad.endsWith(u'%'))
        object.insert(QStringLiteral("pad_percent"), outcome.pad.chopped(1).toInt());
    else if (!outcome.pad.isEmpty())
        object.insert(QStringLiteral("pad"), outcome.pad.toInt());
    if (!outcome.padTo.isEmpty())
        object.insert(QStringLiteral("pad_to"), outcome.padTo);
    if (outcome.canvas)
        object.insert(QStringLiteral("canvas"), rectObject(*outcome.canvas));
    if (!outcome.target.isEmpty())
        insertName(object, QStringLiteral("output"), outcome.target);
    if (!outcome.reason.isEmpty())
        object.insert(QStringLiteral("reason"), outcome.reason);
    // Compact output has no line breaks, and JSON escapes those inside strings, so the object
    // stays on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace TrimReport
