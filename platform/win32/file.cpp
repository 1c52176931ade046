// The Windows primitives of file.h: handles from CreateFileW, names as UTF-8
// converted to UTF-16 at this boundary; the loops over them are in
// file_common.cpp.
#include "platform/file.h"

#include <windows.h>
#undef DeleteFile  // windows.h maps it to DeleteFileA/W; ours is platform::DeleteFile

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/win32/wide_path.h"

namespace platform {

namespace {

HANDLE Native(void *h) { return static_cast<HANDLE>(h); }

// Files are opened the way POSIX programs expect them to behave: others may
// read them meanwhile (the image library reads the applier's working file
// while the applier holds it open) and rename or delete them (a working file
// is renamed into place). A file opened for writing admits no other writer;
// one opened for reading lets a writer go on.
constexpr DWORD kShareWritten = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kShareRead = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One ReadFile or WriteFile moves at most this much: its count is 32-bit.
constexpr size_t kMaxChunk = size_t{1} << 30;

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
    File file(OpenWide(path, GENERIC_READ, kShareRead, OPEN_EXISTING));
    // Only disk files: a folder, pipe or device would read as nothing or forever.
    if (file.IsOpen() && GetFileType(Native(file.handle_)) != FILE_TYPE_DISK) return File();
    return file;
}

File File::Create(const std::string &path) {
    return File(OpenWide(path, GENERIC_READ | GENERIC_WRITE, kShareWritten, CREATE_ALWAYS));
}

File File::CreateNew(const std::string &path, unsigned /*mode: Windows files have none*/, bool *nameTaken) {
    File file(OpenWide(path, GENERIC_READ | GENERIC_WRITE, kShareWritten, CREATE_NEW));
    if (nameTaken != nullptr) {
        const DWORD error = GetLastError();
        *nameTaken = !file.IsOpen() && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    }
    return file;
}

int64_t File::Size() const {
    LARGE_INTEGER size;
    if (!handle_ || !GetFileSizeEx(Native(handle_), &size)) return -1;
    return size.QuadPart;
}

int64_t File::ReadOnce(void *buffer, size_t n) {
    DWORD got = 0;
    if (!ReadFile(Native(handle_), buffer, static_cast<DWORD>(std::min(n, kMaxChunk)), &got, nullptr)) return -1;
    return got;
}

int64_t File::ReadOnceAt(int64_t offset, void *buffer, size_t n) const {
    // The offset travels in the OVERLAPPED record: a positioned read.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (!ReadFile(Native(handle_), buffer, static_cast<DWORD>(std::min(n, kMaxChunk)), &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

int64_t File::WriteOnce(const void *buffer, size_t n) {
    DWORD put = 0;
    if (!WriteFile(Native(handle_), buffer, static_cast<DWORD>(std::min(n, kMaxChunk)), &put, nullptr)) return -1;
    return put;
}

// Windows has no per-process file-size limit.
bool File::FitsSizeLimit(size_t) const { return true; }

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

std::vector<std::string> SubFolderNames(const std::string &folder, size_t limit) {
    std::vector<std::string> names;
    const std::string prefix = folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + '/';
    const std::wstring pattern = win32::WidePath(prefix + "*");
    if (pattern.empty()) return names;
    WIN32_FIND_DATAW found;
    // FindExInfoBasic: the short 8.3 name is not wanted and costs a lookup.
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchLimitToDirectories,
                                     nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The limit-to-folders search is only a hint to the file system.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        names.push_back(win32::Utf8Path(name));
    } while (names.size() < limit && FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool ReplaceByRename(const std::string &from, const std::string &to) {
    const std::wstring wideFrom = win32::WidePath(from), wideTo = win32::WidePath(to);
    return !wideFrom.empty() && !wideTo.empty() &&
           MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool LinkNew(const std::string &, const std::string &, bool *nameTaken) {
    // Many of the disks recipients patch on (FAT sticks, some shares) have
    // no hard links; the callers copy instead, which works everywhere.
    if (nameTaken != nullptr) *nameTaken = false;
    return false;
}

}  // namespace platform
