// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Turning what the user handed over (files and folders) into image paths.
namespace FolderExpansion {

// Whether the name alone says the path is an accepted image: its lower-cased
// extension names an accepted type.
bool hasAcceptedImageName(const QString& path);

// Replaces each folder by the entries directly inside it that have an
// accepted image name, hidden ones left out, in natural order; anything
// else (a file, or nothing at that path) stays as it is.
QStringList expandingFolders(const QStringList& paths);

// The same, and each folder inside (not hidden, and not a link to one,
// which could lead back up) is expanded in turn where its name falls in
// the natural order, depth first. A path given that is a link to a folder
// is expanded, as it is by expandingFolders.
QStringList expandingFoldersRecursively(const QStringList& paths);

// expandingFolders, or with recursive expandingFoldersRecursively, except
// that each folder expanded leaves out a file whose base name is a
// folder-mate's followed by suffix, extensions aside ("x-cropped.png"
// beside "x.png" or "x.jpg"): what an earlier trim of the folder wrote.
// skipped counts them; the paths given are kept whatever their names. An
// empty suffix leaves nothing out.
QStringList expandingFoldersWithoutOutputs(const QStringList& paths, bool recursive,
                                           const QString& suffix, qsizetype& skipped);

// Sorts file names as a file manager does: case-insensitive, runs of digits
// by value, stable for names that compare equal. Works in the C locale too.
void sortNaturally(QStringList& names);

} // namespace FolderExpansion
