// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestRunner.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Offscreen, so the tests run without a display (CI has none); widgets
    // need a QApplication rather than a QGuiApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    using Folder = TestRunner::PrivateFolder;
    const Folder runtime("XDG_RUNTIME_DIR", Folder::When::Unset);
    const Folder dataHome("XDG_DATA_HOME", Folder::When::Always);
    QApplication app(argc, argv);
    return TestRunner::runAll(argc, argv);
}
