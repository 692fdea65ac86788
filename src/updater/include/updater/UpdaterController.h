// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updater/Updater.h"

#include <memory>

// The program's one updater. It is made on first use, once, whichever
// thread asks first, and lives until the program exits. Only the launch
// (which makes it) and "Check for Updates…" use it.
class UpdaterController final
{
public:
    static UpdaterController& shared();
    // The instance if shared() has made it, else nullptr; makes nothing.
    static UpdaterController* existing();
    // The updater's settings: the build's feed and the program's version.
    static Updater::Options defaultOptions();
    // Settings for the instance shared() is about to make (tests point it
    // at their own server); without effect once it exists.
    static void setOptionsForFirstUse(const Updater::Options& options);

    Updater& controller() const { return *m_controller; }

    UpdaterController(const UpdaterController&) = delete;
    UpdaterController& operator=(const UpdaterController&) = delete;

private:
    UpdaterController();

    const std::unique_ptr<Updater> m_controller;
};
