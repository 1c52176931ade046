#pragma once
#include <QApplication>
#include <QtTest>
#include <QWidget>
#include <functional>

#include "platform/ui/application.h"

namespace uitest {

// Real modal dialogs run their own event loop: a test answers them from a
// timer. Runs once, on the first modal widget that act accepts (returns
// true for), from inside that dialog's loop; polls every 10 ms. When none
// has been accepted after timeoutMs, every modal window is closed so the
// call under test returns and the test fails on what it recorded.
void WhenModal(const std::function<bool(QWidget *)> &act, int timeoutMs = 10000);

// The same for the first modal widget of type T.
template <typename T>
void WhenModalOf(const std::function<void(T *)> &act, int timeoutMs = 10000) {
    WhenModal(
        [act](QWidget *w) {
            auto *typed = qobject_cast<T *>(w);
            if (typed == nullptr) return false;
            act(typed);
            return true;
        },
        timeoutMs);
}

}  // namespace uitest

// The test main for these window tests: the program's own application
// object, so Qt's texts come in whatever language the programs load.
#define PLATFORM_UI_TEST_MAIN(TestClass)                  \
    int main(int argc, char **argv) {                     \
        platform::Application app(argc, argv);            \
        TestClass test;                                   \
        return QTest::qExec(&test, argc, argv);           \
    }
