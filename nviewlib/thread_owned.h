#pragma once
#include <memory>
#include <new>

namespace nviewlib {

// The calling thread's own T, made on first use; null only when memory ran
// out. On POSIX systems it is freed when its thread ends. The Windows build
// never frees it: the MinGW runtime's clean-up of thread-local objects with
// destructors inside a DLL crashed now and then (under Wine) when a worker
// thread ended, so there only a plain pointer lives in thread-local storage
// and each thread's state stays until the process ends. The programs start a
// bounded number of worker threads per run, so what stays is bounded too.
template <typename T>
T *ThreadOwned() {
#if defined(_WIN32)
    static thread_local T *kept = nullptr;
    if (kept == nullptr) kept = new (std::nothrow) T();
    return kept;
#else
    static thread_local std::unique_ptr<T> kept;
    if (!kept) kept.reset(new (std::nothrow) T());
    return kept.get();
#endif
}

}  // namespace nviewlib
