// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TrimReport.h"

#include <chrono>
#include <QString>
#include <QTextStream>

// The run's progress on a terminal: one line on standard error, "120 of
// 335 files, 0:12 elapsed, about 0:25 left", drawn again in place (a
// carriage return, the line cleared) as files are told, and at the end one
// summary line, "312 trimmed, 20 unchanged, 3 failed in 41 s". Shown only
// when asked; otherwise every call does nothing, so a pipe or a log never
// gets a carriage return.
class Progress
{
public:
    using Clock = std::chrono::steady_clock;

    Progress(QTextStream& err, qsizetype total, bool shown);

    // Before any other line goes to the terminal: the progress line is
    // taken away, so the other line starts at the left edge alone.
    void clear();
    // One file told; the line is drawn again, at most every kRedraw.
    void count(const TrimOutcome& outcome);
    // The line taken away and the summary written: the run's last line.
    void finish();

    // "0:12", "1:02:03".
    static QString duration(std::chrono::seconds elapsed);
    // "312 trimmed, 20 unchanged, 3 failed in 41 s"; a second and a tenth
    // under ten seconds.
    static QString summary(qsizetype trimmed, qsizetype unchanged, qsizetype failed,
                           Clock::duration elapsed);

    static constexpr std::chrono::milliseconds kRedraw{100};

private:
    void draw(Clock::time_point now);

    QTextStream& m_err;
    const qsizetype m_total;
    const bool m_shown;
    const Clock::time_point m_start = Clock::now();
    Clock::time_point m_drawn;
    bool m_onScreen = false;
    qsizetype m_trimmed = 0;
    qsizetype m_unchanged = 0;
    qsizetype m_failed = 0;
};
