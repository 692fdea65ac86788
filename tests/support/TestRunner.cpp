// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestRunner.h"

#include <cstdlib>
#include <memory>
#include <QDir>
#include <QTest>
#include <utility>
#include <vector>

namespace {

// Collects the test classes of one executable in a list and runs them in the order they were
// added, making each object just before its run and deleting it after. It also makes the temporary
// folders that environment variables point at during a run.
std::vector<std::pair<const char*, std::function<QObject*()>>>& registry()
{
    // Made on first use, as registrations run during static initialisation, whose order between
    // source files is not fixed.
    static std::vector<std::pair<const char*, std::function<QObject*()>>> tests;
    return tests;
}

} // namespace

namespace TestRunner {

void add(const char* name, std::function<QObject*()> make)
{
    registry().emplace_back(name, std::move(make));
}

int runAll(int argc, char** argv)
{
    // "tests ClassName [qtest args]" runs one class only.
    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1) {
        for (const auto& entry : registry()) {
            if (qstrcmp(entry.first, argv[1]) == 0) {
                only = argv[1];
                // Qt Test would take the class name for the name of a test function.
                args.erase(args.begin() + 1);
                break;
            }
        }
    }
    int failures = 0;
    for (const auto& [name, make] : registry()) {
        if (only && qstrcmp(name, only) != 0)
            continue;
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}

PrivateFolder::PrivateFolder(const char* variable, When when)
{
    if (when == When::Unset && !qEnvironmentVariableIsEmpty(variable))
        return;
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/trimlet-tests-XXXXXX";
    // mkdtemp writes the name it chose over the X's in place.
    if (mkdtemp(pattern.data()))
        m_made = pattern;
    // Never the session's own when told so, even when no folder was made.
    if (!m_made.isEmpty() || when == When::Always)
        qputenv(variable, m_made.isEmpty() ? QByteArray("/nonexistent") : m_made);
}

PrivateFolder::~PrivateFolder()
{
    if (!m_made.isEmpty())
        QDir(QString::fromLocal8Bit(m_made)).removeRecursively();
}

} // namespace TestRunner
