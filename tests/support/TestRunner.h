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

// Gives the tests a private XDG_RUNTIME_DIR where the session has none (CI),
// so Qt has no reason to warn about it; removed again with the object.
class RuntimeFolder
{
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    QByteArray m_made;
};

} // namespace TestRunner

#define TRIMLET_TEST(Class)                                                                        \
    static const bool Class##Registered =                                                          \
        (TestRunner::add(#Class, [] { return static_cast<QObject*>(new Class); }), true);
