// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the desktop file and metainfo templates at build time:
//   trimlet-fill-template IN OUT [KEY=VALUE...]
// replaces @KEY@ with VALUE, @MIME_TYPES@ with every accepted type's MIME
// name followed by ";", and repeats each line holding @MIME_TYPE@ once per
// accepted type. The types come from the program's own table, so the
// desktop never offers a file the program would refuse.
#include "imagefile/FileType.h"
#include "imagefile/ImageFile.h"

#include <cstdio>
#include <QFile>
#include <QStringList>

namespace {

QStringList mimeTypes()
{
    QStringList names;
    for (const FileType& type : ImageFile::acceptedTypes())
        if (!names.contains(type.mimeType()))
            names << type.mimeType();
    return names;
}

QString filled(const QString& text, const QStringList& assignments)
{
    const QStringList types = mimeTypes();
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        for (const QString& assignment : assignments) {
            const qsizetype equals = assignment.indexOf(QLatin1Char('='));
            line.replace(QLatin1Char('@') + assignment.left(equals) + QLatin1Char('@'),
                         assignment.mid(equals + 1));
        }
        line.replace(QStringLiteral("@MIME_TYPES@"), types.join(QLatin1Char(';')) + u';');
        if (!line.contains(QStringLiteral("@MIME_TYPE@"))) {
            out << line;
            continue;
        }
        for (const QString& type : types)
            out << QString(line).replace(QStringLiteral("@MIME_TYPE@"), type);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: trimlet-fill-template IN OUT [KEY=VALUE...]\n", stderr);
        return 2;
    }
    QStringList assignments;
    for (int i = 3; i < argc; ++i) {
        assignments << QString::fromUtf8(argv[i]);
        if (!assignments.last().contains(QLatin1Char('='))) {
            std::fprintf(stderr, "trimlet-fill-template: not KEY=VALUE: %s\n", argv[i]);
            return 2;
        }
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "trimlet-fill-template: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = filled(QString::fromUtf8(in.readAll()), assignments);
    if (text.contains(QLatin1Char('@'))) {
        std::fprintf(stderr, "trimlet-fill-template: %s names a value not given\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0 ||
        !out.flush()) {
        std::fprintf(stderr, "trimlet-fill-template: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
