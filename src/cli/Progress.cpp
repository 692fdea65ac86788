// SPDX-License-Identifier: GPL-3.0-or-later
#include "Progress.h"

#include "cli/TrimOptions.h"

#include <QLocale>

namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

// Back to the line's start, and the line cleared to its end.
const QString kClearLine = QStringLiteral("\r\x1b[K");

} // namespace

// Tallies outcomes and shows them as one line that is rewritten in place. count adds to the tally
// and may call draw, clear takes the line away, and finish puts the summary in its place.
// m_onScreen tells whether a line stands there now. The tally is kept even when nothing is shown.
Progress::Progress(QTextStream& err, qsizetype total, bool shown)
    : m_err(err), m_total(total), m_shown(shown)
{
    if (m_shown)
        draw(m_start);
}

void Progress::clear()
{
    if (!m_onScreen)
        return;
    m_err << kClearLine;
    m_err.flush();
    m_onScreen = false;
}

void Progress::count(const TrimOutcome& outcome)
{
    using Kind = TrimOutcome::Kind;
    switch (outcome.kind) {
    case Kind::Trimmed:
        ++m_trimmed;
        break;
    case Kind::Unchanged:
    case Kind::NoArtwork:
        ++m_unchanged;
        break;
    // A skipped file counts as failed here, so the three tallies add up to the files told, which
    // draw relies on.
    case Kind::Skipped:
    case Kind::WriteFailed:
    case Kind::AlreadyWritten:
    case Kind::Left:
        ++m_failed;
        break;
    }
    if (!m_shown)
        return;
    // No timer redraws the line: a count within kRedraw of the last drawing shows only with a
    // later one, or in the summary.
    const Clock::time_point now = Clock::now();
    // A line taken away for another is drawn again at once.
    if (!m_onScreen || now - m_drawn >= kRedraw)
        draw(now);
}

void Progress::finish()
{
    if (!m_shown)
        return;
    clear();
    m_err << summary(m_trimmed, m_unchanged, m_failed, Clock::now() - m_start) << Qt::endl;
}

QString Progress::duration(seconds elapsed)
{
    const auto total = elapsed.count();
    const auto hours = total / 3600;
    // Minutes are padded only after an hour: 3723 s gives 1, 62 % 60 = 2 and 3, so "1:02:03",
    // while 12 s gives "0:12".
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg(hours > 0 ? (total / 60) % 60 : total / 60,
                                            hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                       .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:").arg(hours) + minutesSeconds : minutesSeconds;
}

QString Progress::summary(qsizetype trimmed, qsizetype unchanged, qsizetype failed,
                          Clock::duration elapsed)
{
    const double secondsTaken = std::chrono::duration<double>(elapsed).count();
    // The form is chosen before rounding, so 9.96 s reads "10.0"; from ten on, adding 0.5 rounds,
    // and 41.5 s reads "42".
    const QString time = secondsTaken < 10.0 ? QLocale().toString(secondsTaken, 'f', 1)
                                             : QLocale().toString(qint64(secondsTaken + 0.5));
    return CommandLine::tr("%1, %2, %3 in %4 s")
        .arg(CommandLine::tr("%n trimmed", nullptr, int(trimmed)),
             CommandLine::tr("%n unchanged", nullptr, int(unchanged)),
             CommandLine::tr("%n failed", nullptr, int(failed)), time);
}

void Progress::draw(Clock::time_point now)
{
    const qsizetype done = m_trimmed + m_unchanged + m_failed;
    const auto elapsed = duration_cast<seconds>(now - m_start);
    QString line =
        CommandLine::tr("%1 of %2 files, %3 elapsed").arg(done).arg(m_total).arg(duration(elapsed));
    // No estimate before the first file, which would divide by zero, nor after the last.
    if (done > 0 && done < m_total) {
        // The mean time per file so far, times the files left: 120 of 335 after 12 s gives 12 *
        // 215 / 120, cut to 21 s.
        const auto left = duration_cast<seconds>((now - m_start) * (m_total - done) / done);
        line += CommandLine::tr(", about %1 left").arg(duration(left));
    }
    m_err << kClearLine << line;
    m_err.flush();
    m_drawn = now;
    m_onScreen = true;
}
