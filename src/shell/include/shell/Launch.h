// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class MainWindow;
class SingleInstance;

// What the program does once its window exists: shows it in front and
// starts the updater, so that the updater runs before any menu is opened.
void launch(MainWindow& window);

// Every later launch's files go to the window's queue as one drop, and the
// window comes to the front.
void serveLaunches(MainWindow& window, SingleInstance& instance);
