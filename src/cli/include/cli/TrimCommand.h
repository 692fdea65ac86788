// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/TrimOptions.h"

#include <functional>
#include <QString>
#include <QTextStream>

// The status of a run whose standard output's reader went away: what a
// shell reports for a command that SIGPIPE ended (128 + 13), so that a
// pipeline takes it as it takes any other.
inline constexpr int kReaderGoneStatus = 141;

// A step run with the target of each write just before it is written.
using TrimStep = std::function<void(const QString& target)>;
// A step run on the worker with a source as its decoding starts (starts
// true) and once its encoding is done (false): where tests watch how many
// files are coded at once.
using WorkStep = std::function<void(const QString& source, bool starts)>;

// Trims every image options.paths and the list options.filesFrom name,
// streaming: each image is decoded, trimmed and encoded on a worker thread,
// as many at a time as the cores and the memory budget allow, so memory
// stays flat however many there are;
// files are written as soon as they are ready, but which path gets a name
// is decided in input order, so of two paths with one output name the
// first is written and the second is not. One line per image goes to out,
// in the order folder expansion gives (TrimReport words them, as text or,
// with options.json, as JSON). Every skipped file and failed write gets a
// line on err saying why, then the window's skip count. A new output name
// never replaces anything unless options.overwrite allows a regular file;
// --in-place writes over its source, keeping mode, owner and group, unless
// another program changed it after it was read; with options.trash, only
// once the source is kept in the user's trash. beforeWriting, when given,
// runs on the writing thread before each write: where tests play that
// other program. With options.dryRun nothing is written: each write is
// checked as far as it can be beforehand and reported as it would be.
// When out writes to a DescriptorOutput whose reader goes away, no image
// starts after that, the writes under way finish, nothing more is said on
// either stream, and the status is kReaderGoneStatus.
// With options.maxRemove, an image whose trim would remove more of its area
// than that, or that has no artwork, is not written, and told on err.
// Returns the exit status: 0 when every path became an image, none was left
// by options.maxRemove and every write succeeded, 1 otherwise, 2 when the output folder is no
// folder or the list of paths (options.filesFrom) cannot be read.
//
// At most options.jobs files (the cores when unset) are decoded or encoded
// at once, and ImageFile::codecThreads() is held to as many. With
// options.terminal and not options.quiet, err shows a progress line drawn
// again in place and, at the end, a summary (see Progress). With
// options.verbose, each text line of a trimmed image ends naming its file.
// With Destination::Stream the one image comes from standard input and its
// trimmed bytes go to out, the report to err (see trimStream).
int runTrim(const TrimOptions& options, QTextStream& out, QTextStream& err,
            const TrimStep& beforeWriting = {}, const WorkStep& working = {});
