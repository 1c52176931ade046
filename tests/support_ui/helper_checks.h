// Checks for helper functions of Qt Test cases. QVERIFY and QCOMPARE end
// only the function they are written in: inside a helper they return from
// the helper, and the test would go on as if nothing had failed. These
// record the failure the same way and make the helper return false; the
// helper is [[nodiscard]] bool and the test checks it with QVERIFY, which
// then ends the test (Qt reports the helper's line and the caller's).
#pragma once
#include <QtTest>

#define HELPER_VERIFY(statement)                                                               \
    do {                                                                                       \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__)) \
            return false;                                                                      \
    } while (false)

#define HELPER_COMPARE(actual, expected)                                                \
    do {                                                                                \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__)) \
            return false;                                                               \
    } while (false)

#define HELPER_FAIL(message)                                                  \
    do {                                                                      \
        QTest::qFail(static_cast<const char *>(message), __FILE__, __LINE__); \
        return false;                                                         \
    } while (false)
