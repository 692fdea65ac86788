// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A file an open could not make an image of, and why: "not an image",
// "no such file", … as ImageFile words it.
struct SkippedFile
{
    QString path;
    QString reason;

    friend bool operator==(const SkippedFile&, const SkippedFile&) = default;
};
