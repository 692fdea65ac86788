// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Features.h"

// Turns two build macros into runtime flags, any nonzero value meaning on.
Features Features::built()
{
    return {.updater = TRIMLET_UPDATER != 0, .moreApps = TRIMLET_MORE_APPS != 0};
}
