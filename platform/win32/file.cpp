// The Windows side of file.h: handles from CreateFileW, names as UTF-8
// converted to UTF-16 at this boundary.
#include "platform/file.h"

#include <windows.h>
#undef DeleteFile  // windows.h maps it to DeleteFileA/W; ours is platform::DeleteFile

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/path.h"
#include "platform/win32/replace_file.h"
#include "platform/win32/wide_path.h"

namespace platform {

namespace {

HANDLE Native(void *h) { return static_cast<HANDLE>(h); }

constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;

// Files are opened the way POSIX programs expect them to behave: others may
// read them meanwhile (the image library reads the applier's working file
// while the applier holds it open) and rename or delete them (a working file
// is renamed into place). Nobody else may write.
void *OpenWide(const std::string &path, DWORD access, DWORD share, DWORD disposition) {
    const std::wstring wide = win32::WidePath(path);
    if (wide.empty()) return nullptr;
    HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

DWORD Attributes(const std::string &path) {
    const std::wstring wide = win32::WidePath(path);
    return wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
}

}  // namespace

File::~File() { Close(); }

File::File(File &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

File &File::operator=(File &&other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

File File::OpenRead(const std::string &path) {
    File file(OpenWide(path, GENERIC_READ, kShare, OPEN_EXISTING));
    // Only disk files: a folder, pipe or device would read as nothing or forever.
    if (file.IsOpen() && GetFileType(Native(file.handle_)) != FILE_TYPE_DISK) return File();
    return file;
}

File File::Create(const std::string &path) {
    return File(OpenWide(path, GENERIC_READ | GENERIC_WRITE, kShare, CREATE_ALWAYS));
}

File File::CreateNew(const std::string &path) {
    return File(OpenWide(path, GENERIC_READ | GENERIC_WRITE, kShare, CREATE_NEW));
}

int64_t File::Size() const {
    LARGE_INTEGER size;
    if (!handle_ || !GetFileSizeEx(Native(handle_), &size)) return -1;
    return size.QuadPart;
}

int64_t File::Read(void *buffer, size_t n) {
    if (!handle_) return -1;
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(Native(handle_), out + done, chunk, &got, nullptr)) return -1;
        if (got == 0) break;  // end of file
        done += got;
    }
    return static_cast<int64_t>(done);
}

bool File::WriteAll(const void *buffer, size_t n) {
    if (!handle_) return false;
    const auto *in = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(Native(handle_), in + done, chunk, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

int64_t File::ReadAt(int64_t offset, void *buffer, size_t n) const {
    if (!handle_ || offset < 0) return -1;
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        // The offset travels in the OVERLAPPED record: a positioned read.
        OVERLAPPED at{};
        const uint64_t where = static_cast<uint64_t>(offset) + done;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(Native(handle_), out + done, chunk, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<int64_t>(done);
}

int File::PermissionBits() const { return handle_ ? 0644 : -1; }

bool File::SetPermissionBits(int) { return handle_ != nullptr; }

bool File::Truncate(int64_t size) {
    if (!handle_) return false;
    LARGE_INTEGER here{}, target{};
    target.QuadPart = size;
    if (!SetFilePointerEx(Native(handle_), LARGE_INTEGER{}, &here, FILE_CURRENT)) return false;
    const bool cut = SetFilePointerEx(Native(handle_), target, nullptr, FILE_BEGIN) && SetEndOfFile(Native(handle_));
    SetFilePointerEx(Native(handle_), here, nullptr, FILE_BEGIN);
    return cut;
}

int64_t File::Seek(int64_t offset, int whence) {
    if (!handle_) return -1;
    const DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{}, now{};
    distance.QuadPart = offset;
    if (!SetFilePointerEx(Native(handle_), distance, &now, method)) return -1;
    return now.QuadPart;
}

bool File::Sync() { return handle_ && FlushFileBuffers(Native(handle_)); }

bool File::Close() {
    if (!handle_) return true;
    return CloseHandle(Native(std::exchange(handle_, nullptr))) != 0;
}

bool FileExists(const std::string &path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsRegularFile(const std::string &path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const std::string &path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(const std::string &path) {
    const std::wstring wide = win32::WidePath(path);
    return !wide.empty() && DeleteFileW(wide.c_str());
}

}  // namespace platform

namespace platform::win32 {

bool ReplaceFile(const std::string &from, const std::string &to) {
    const std::wstring wideFrom = win32::WidePath(from), wideTo = win32::WidePath(to);
    return !wideFrom.empty() && !wideTo.empty() &&
           MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace platform::win32

namespace platform {

bool CopyFileOverwrite(const std::string &src, const std::string &dst) {
    File from = File::OpenRead(src);
    if (!from.IsOpen()) return false;
    FreshFile fresh = CreateFreshFile(ExtractFilePath(dst), ExtractFileName(dst), ".part");
    if (!fresh.file.IsOpen()) return false;
    std::vector<char> buffer(1 << 16);
    bool written = true;
    for (int64_t n; written && (n = from.Read(buffer.data(), buffer.size())) != 0;)
        written = n > 0 && fresh.file.WriteAll(buffer.data(), static_cast<size_t>(n));
    written = written && fresh.file.Sync() && fresh.file.Close();
    if (!written || !win32::ReplaceFile(fresh.path, dst)) {
        fresh.file.Close();
        DeleteFile(fresh.path);
        return false;
    }
    return true;
}

FreshFile CreateFreshFile(const std::string &folder, const std::string &stem, const std::string &extension,
                          unsigned /*mode: Windows files have no permission bits*/) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = FreeFileName(folder, stem, extension);
        File file = File::CreateNew(path);
        if (file.IsOpen()) return {std::move(file), std::move(path)};
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {File(), std::string()};
}

std::string CreateFreshLink(const std::string &, const std::string &, const std::string &, const std::string &) {
    // Many of the disks recipients patch on (FAT sticks, some shares) have
    // no hard links; the applier copies, which works everywhere.
    return std::string();
}

}  // namespace platform
