#include "nviewlib/last_error.h"

#include <cstdio>
#include <cstring>

#include "nviewlib/picture_limits.h"

namespace nviewlib {

namespace {

// A fixed buffer per thread: recording a failure must work when memory has
// run out, and a thread's text must not change under another thread.
struct ThreadError {
    ErrorKind kind = ErrorKind::None;
    char text[512] = {};
};

ThreadError &Current() noexcept {
    static thread_local ThreadError error;
    return error;
}

}  // namespace

void ClearError() noexcept {
    ThreadError &e = Current();
    e.kind = ErrorKind::None;
    e.text[0] = '\0';
}

void Fail(ErrorKind kind, const char *text) noexcept {
    ThreadError &e = Current();
    if (e.kind != ErrorKind::None) return;
    e.kind = kind;
    std::snprintf(e.text, sizeof e.text, "%s", text != nullptr ? text : "");
}

void Fail(ErrorKind kind, const std::string &text) noexcept { Fail(kind, text.c_str()); }

bool HasError() noexcept { return Current().kind != ErrorKind::None; }

ErrorKind LastErrorKind() noexcept { return Current().kind; }

const char *LastErrorText() noexcept { return Current().text; }

std::string TooLargeText(int64_t width, int64_t height) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the picture is %lld x %lld pixels; the library reads at most %lld on a side and %lld in all",
                  static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(kMaxSide),
                  static_cast<long long>(kMaxPixels));
    return text;
}

}  // namespace nviewlib
