#pragma once
#include <cstdint>
#include <string>

namespace nviewlib {

// Why the latest call of this thread failed, for NViewLibLastError. The
// values are those of the NVIEWLIB_ERROR_* constants in nviewlib.h.
enum class ErrorKind : int32_t {
    None = 0,
    Unsupported = 1,  // the call does not handle this file; another route may
    Unreadable = 2,   // the file cannot be read as a picture
    WriteFailed = 3,  // the new file could not be written or put in place
    BadArgument = 4,  // a null pointer, an empty block, a negative count
    OutOfMemory = 5,
};

// Forgets the previous failure: every export but NViewLibLastError starts so.
void ClearError() noexcept;

// Records a failure unless one is already recorded: the innermost code that
// knows the reason speaks first, and the layers it returns through only add a
// reason where none was given. Never throws (a text that cannot be stored is
// cut short).
void Fail(ErrorKind kind, const char *text) noexcept;
void Fail(ErrorKind kind, const std::string &text) noexcept;

[[nodiscard]] bool HasError() noexcept;
[[nodiscard]] ErrorKind LastErrorKind() noexcept;
// Stays valid until the next Fail or ClearError of this thread.
[[nodiscard]] const char *LastErrorText() noexcept;

// "W x H pixels is more than ..." for a picture over the library's limits.
[[nodiscard]] std::string TooLargeText(int64_t width, int64_t height);

}  // namespace nviewlib
