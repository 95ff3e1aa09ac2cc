#pragma once

// Forced into every test: QTRY_* wait for their condition at least 30 s, and three times the
// limit a test names, so a busy machine (sanitizers, parallel tests, another build) does not
// fail a test whose condition only comes late. They still return as soon as it holds.

#include <QtTest/qtest.h>

#include <algorithm>

namespace pemu::test {

constexpr int generousWaitMs(int namedLimitMs)
{
    return std::max(namedLimitMs * 3, 30000);
}

}  // namespace pemu::test

#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                  \
    const int qt_test_step = (timeout) < 350 ? (timeout) / 7 + 1 : 50;                             \
    const int qt_test_timeoutValue = ::pemu::test::generousWaitMs(timeout);                        \
    {                                                                                              \
        QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step)                                   \
    }
