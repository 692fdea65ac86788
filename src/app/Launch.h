// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MainWindow;

// What the program does once its window exists: shows it in front and
// starts the updater, so that the updater runs before any menu is opened.
void launch(MainWindow& window);
