#pragma once

// Forced into every test that ends in QTEST_MAIN, QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN: the
// macro registers the class instead of defining main(), so the tests of a folder link into one
// program. SharedTestMain.cpp's main() runs the one class named by the first argument, each in
// its own process with its own application object, as the QtTest main would.

#include "GenerousWaits.h"

#include <QThreadPool>
#include <QtTest/qtest.h>

namespace pemu::test {

using TestClassRunner = int (*)(int argc, char* argv[]);

bool registerTestClass(const char* name, TestClassRunner run);

}  // namespace pemu::test

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

#define PEMU_REGISTER_TEST_CLASS(TestObject, ...)                                                  \
    static int pemuRunTestClass_##TestObject(int argc, char* argv[])                              \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        /* A PDF still being made on Qt's thread pool uses the fonts: done while they are there. */ \
        QThreadPool::globalInstance()->waitForDone();                                              \
        return failed;                                                                             \
    }                                                                                              \
    [[maybe_unused]] static const bool pemuTestClassRegistered_##TestObject =                      \
        ::pemu::test::registerTestClass(#TestObject, &pemuRunTestClass_##TestObject);

#define QTEST_MAIN(TestObject) PEMU_REGISTER_TEST_CLASS(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) \
    PEMU_REGISTER_TEST_CLASS(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define QTEST_APPLESS_MAIN(TestObject) PEMU_REGISTER_TEST_CLASS(TestObject)
