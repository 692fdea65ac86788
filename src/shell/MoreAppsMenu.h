// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>

class QMenu;
class QWidget;

// The More Apps menu: one submenu per category, one item per application,
// each opening the application's web page. When no browser can be
// started, tell is handed the sentence that says so.
QMenu* createMoreAppsMenu(QWidget* parent, std::function<void(const QString& sentence)> tell = {});
