// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QByteArray>
#include <QObject>

// Lets one test executable per module hold several Qt Test classes: each
// test file registers its class with TRIMLET_TEST, and TestRunner::main
// runs them all in registration order (Qt Test's own arguments still work;
// a class name as the first argument runs that class alone).
namespace TestRunner {

void add(const char* name, std::function<QObject*()> make);
int runAll(int argc, char** argv);

// Points an environment variable at a private folder for the run, removed
// again with the object. The tests get their own XDG_RUNTIME_DIR where the
// session has none (CI), so Qt has no reason to warn about it, and always
// their own XDG_DATA_HOME, so that every save over a file keeps its
// original in a trash of theirs and never in the user's.
class PrivateFolder
{
public:
    enum class When { Unset, Always };
    PrivateFolder(const char* variable, When when);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

private:
    QByteArray m_made;
};

} // namespace TestRunner

#define TRIMLET_TEST(Class)                                                                        \
    static const bool k##Class##Registered =                                                       \
        (TestRunner::add(#Class, [] { return static_cast<QObject*>(new Class); }), true);
