/*
 * Splits paths at the last '/' and decides whether a path is absolute, with drive-letter and
 * backslash forms also absolute on Windows.
 */
#include "platform/path.h"

namespace platform {

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos) return {};
    // The slash stays with the folder: "a/b/c.txt" gives "a/b/" here and "c.txt" from
    // ExtractFileName, and the two joined give the input back.
    return std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos) return std::string(path);
    return std::string(path.substr(slash + 1));
}

bool IsAbsolutePath(std::string_view path) {
    if (!path.empty() && path.front() == kPathSeparator) return true;
#if defined(_WIN32)
    // "C:/" is absolute, "C:x" is relative to that drive's current folder.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && (path[2] == '/' || path[2] == '\\')) return true;
    if (!path.empty() && path.front() == '\\') return true;
#endif
    return false;
}

// Empty when ExecutablePath is empty, as there is then no slash to find.
std::string ExecutableFolder() { return ExtractFilePath(ExecutablePath()); }

}  // namespace platform
