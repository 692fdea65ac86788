#include "TestRunner.h"

#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, std::function<QObject*()>>>& registry()
{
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
    int failures = 0;
    for (const auto& [name, make] : registry()) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace TestRunner
