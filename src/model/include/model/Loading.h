// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesystem/FileIdentity.h"
#include "model/ItemReading.h"
#include "model/SkippedFile.h"

#include <optional>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

// What the image loader tells the model: plain values, made on the main
// thread from what its workers read.
namespace Loading {

// A file an open read that became an image.
struct OpenedFile
{
    QString path;
    ItemReading::Read read;
};

// Files read of those found by the open under way.
struct OpenProgress
{
    qsizetype done = 0;
    qsizetype found = 0;
    friend bool operator==(const OpenProgress&, const OpenProgress&) = default;
};

// What an open has read next: files that became images, in the order
// expansion gave them, each after every file before it. At the end of
// the call, finished is set, with the files of the whole call that did not
// become images.
struct OpenRead
{
    QList<OpenedFile> results;
    bool finished = false;
    QList<SkippedFile> skipped; // of the whole call, in order, once finished
    bool inputWasEmpty = false;
};

// A decode ahead that ended: the image is null when it failed. asked is
// the file as the item knew it when asked, read the file as it was
// decoded.
struct Decoded
{
    QUuid id;
    QImage image;
    QList<QImage> frames;
    std::optional<FileIdentity> asked;
    std::optional<FileIdentity> read;
};

} // namespace Loading
