// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of the program a distributor can leave out when building
// (TRIMLET_UPDATER, TRIMLET_MORE_APPS): the window shows only the menus of
// what is in, and launching starts the updater only when it is in.
struct Features
{
    bool updater = true;
    bool moreApps = true;

    // What this build was configured with.
    static Features built();
};
