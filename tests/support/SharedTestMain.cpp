#include "SharedTestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pemu::test {
namespace {

std::map<std::string, TestClassRunner>& registeredClasses()
{
    static std::map<std::string, TestClassRunner> classes;
    return classes;
}

}  // namespace

bool registerTestClass(const char* name, TestClassRunner run)
{
    const bool added = registeredClasses().emplace(name, run).second;
    if (!added)
        std::fprintf(stderr, "test class %s is registered twice\n", name);
    return added;
}

}  // namespace pemu::test

// Usage: <program> <TestClass> [QtTest options]. Without a known class it lists the classes.
int main(int argc, char* argv[])
{
    const auto& classes = pemu::test::registeredClasses();
    const auto found = argc > 1 ? classes.find(argv[1]) : classes.end();
    if (found == classes.end()) {
        std::fprintf(stderr, "usage: %s <test class> [QtTest options]\ntest classes:\n", argv[0]);
        for (const auto& entry : classes)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // QtTest sees the usual command line: the program, then its own options.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    return found->second(count, arguments.data());
}
