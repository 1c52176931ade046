// The Windows side of input_file.h: the path is UTF-8 and opened through the
// wide-character API, so any name works whatever the machine's code page.
#include "nviewlib/input_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_path.h"

namespace nviewlib {

InputFile::~InputFile() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool InputFile::Open(const char *path) {
    const std::wstring wide = platform::win32::WidePath(path ? path : "");
    if (wide.empty()) return false;
    // Others may go on reading, writing, renaming: the library only reads.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    // Disk files only: a pipe or device could block or stream forever.
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) return false;
    size_ = size.QuadPart;
    return true;
}

size_t InputFile::ReadAt(int64_t offset, void *buffer, size_t count) {
    if (memory_ != nullptr) return ReadMemoryAt(offset, buffer, count);
    if (!handle_ || offset < 0) {
        failed_ = true;
        return 0;
    }
    auto *out = static_cast<unsigned char *>(buffer);
    size_t done = 0;
    while (done < count) {
        // A positioned read: the offset travels in the OVERLAPPED record.
        OVERLAPPED at{};
        const uint64_t where = static_cast<uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), out + done, chunk, &got, &at)) {
            if (GetLastError() != ERROR_HANDLE_EOF) failed_ = true;
            break;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace nviewlib
