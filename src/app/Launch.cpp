// SPDX-License-Identifier: GPL-3.0-or-later
#include "Launch.h"

#include "MainWindow.h"
#include "UpdaterController.h"

void launch(MainWindow& window)
{
    window.show();
    window.raise();
    window.activateWindow();
    // Makes the updater, which starts checking on its own schedule.
    if (window.features().updater)
        static_cast<void>(UpdaterController::shared());
}
