// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenu;
class QWidget;

// The More Apps menu: one submenu per category, one item per application,
// each opening the application's web page.
QMenu* createMoreAppsMenu(QWidget* parent);
