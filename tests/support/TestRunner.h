// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QObject>

// Lets one test executable per module hold several Qt Test classes: each
// test file registers its class with TRIMLET_TEST, and TestRunner::main
// runs them all in registration order (Qt Test's own arguments still work;
// a class name as the first argument runs that class alone).
namespace TestRunner {

void add(const char* name, std::function<QObject*()> make);
int runAll(int argc, char** argv);

} // namespace TestRunner

#define TRIMLET_TEST(Class)                                                                        \
    static const bool Class##Registered =                                                          \
        (TestRunner::add(#Class, [] { return static_cast<QObject*>(new Class); }), true);
