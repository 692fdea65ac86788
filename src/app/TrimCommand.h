#pragma once

#include "TrimOptions.h"

#include <QTextStream>

// Trims every image options.paths names, streaming: each image is decoded,
// trimmed, written and let go on a worker thread, a few at a time, so memory
// stays flat however many there are. One line per image goes to out, in the
// order folder expansion gives:
//   PATH: WxH -> wxh+x+y   trimmed (size before, kept rectangle)
//   PATH: no artwork       nothing at the tolerance; left alone
//   PATH: unchanged        nothing to trim; not rewritten
// A failed write puts the window's write-failure message on err and no
// line on out; files that did not become images are counted into the
// window's skip message on err. Returns the exit status: 0 when every
// path became an image and every write succeeded, 1 otherwise, 2 when the
// output folder is no folder.
int runTrim(const TrimOptions& options, QTextStream& out, QTextStream& err);
