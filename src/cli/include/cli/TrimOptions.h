// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/CropEngine.h"
#include "trim/TrimPlan.h"

#include <optional>
#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QStringList>

// What "trimlet --trim …" was asked to do.
struct TrimOptions
{
    enum class Destination {
        NextToSource, // photo.png gives photo-cropped.png beside it
        Folder,       // the same name, inside outputFolder
        Source,       // over the source file
        Stream,       // standard output: the one input is standard input ("-")
    };

    double tolerance = 25.0;
    // Each unset unless given, so the report names only what was asked.
    // Pixels kept around the artwork on every side, as far as the image
    // reaches.
    std::optional<int> margin;
    // What counts as empty besides transparency; white when unset.
    std::optional<CropEngine::Background> background;
    // Specks of artwork up to this many pixels wide and high, apart from
    // the rest, count as background (1 to CropEngine::kMaxSpeck).
    std::optional<int> ignoreSpecks;
    // Crop a JPEG's coded blocks instead of coding its pixels again.
    bool lossless = false;
    // The most of an image's area, in percent, a trim may remove: an image
    // whose trim would remove more, or that has no artwork, is left as it is.
    std::optional<int> maxRemove;
    // The images of one size are all cut to one rectangle, the union of
    // what each would keep; every file is read twice for it.
    bool sameRect = false;
    // Background added on every side of what is kept, past the image's
    // edges where needed, and the aspect (width to height) the canvas is
    // then grown to.
    std::optional<TrimPlan::Pad> pad;
    std::optional<QSize> padTo;
    Destination destination = Destination::NextToSource;
    QString outputFolder;
    // What a trimmed copy's name adds to its source's base name, beside the
    // source or in the output folder; never empty, never with a '/'.
    QString suffix = QStringLiteral("-cropped");
    // Each file written gets its source's access and modification times.
    bool preserveTimes = false;
    // The most files decoded or encoded at once, and the widest a codec's
    // own threads go; the cores when unset.
    std::optional<int> jobs;
    // No progress line and no summary; the lines of each image and the
    // errors stay.
    bool quiet = false;
    // Each text line of a trimmed image names the file it wrote.
    bool verbose = false;
    // Standard error is a terminal: the progress line and the summary go
    // there, unless quiet. Set by the program, not by an option.
    bool terminal = false;
    bool dryRun = false;
    // Replace regular files at the new names (never links); --in-place
    // always replaces its source.
    bool overwrite = false;
    // With --in-place: keep each source in the user's trash before it is
    // replaced, and leave it as it is when it cannot be kept.
    bool trash = false;
    // One JSON object per line and image on standard output.
    bool json = false;
    QStringList paths;
    // A file naming more paths, one a line ("-" for standard input), read
    // after paths; with nulSeparated, names end at NUL bytes instead.
    std::optional<QString> filesFrom;
    bool nulSeparated = false;
    // Folders are entered at every depth, not one level only.
    bool recursive = false;
};

// The program's arguments read into what main should do. Pure: nothing is
// printed and the file system is not looked at.
struct CommandLine
{
    enum class Action {
        Trim,
        ShowHelp,
        ShowVersion,
        UsageError, // error says why
        OpenWindow, // no --trim: the window, with options.paths opened
    };

    Action action = Action::OpenWindow;
    TrimOptions options;
    QString error;
    // The usage and option list, with "trimlet" as the program name.
    QString helpText;

    // The context of every text the command line shows.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// arguments is the whole argument list, the program itself first. Without
// --trim, Qt's own options for a window (-platform, -style, -display, …)
// and their values are left out first, as the window's application object
// takes them; before the first "--" only.
CommandLine parseCommandLine(const QStringList& arguments);
