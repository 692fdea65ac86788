// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestRunner.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    // Offscreen, so the tests run without a display (CI has none).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestRunner::RuntimeFolder runtime;
    QGuiApplication app(argc, argv);
    return TestRunner::runAll(argc, argv);
}
