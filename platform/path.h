#pragma once
#include <string>
#include <string_view>

namespace platform {

inline constexpr char kPathSeparator = '/';

// Everything up to and including the last '/'; empty when there is none.
[[nodiscard]] std::string ExtractFilePath(std::string_view path);

// Everything after the last '/'.
[[nodiscard]] std::string ExtractFileName(std::string_view path);

// Whether path names its file from a root, not from the current folder: a
// leading '/', and on Windows a drive ("C:/") or a share ("//server/").
[[nodiscard]] bool IsAbsolutePath(std::string_view path);

// The process's current folder with '/' between folders and no final '/';
// empty when it cannot be told.
[[nodiscard]] std::string CurrentFolder();

// Full path of the running executable as the system reports it, with '/'
// between folders; empty when it cannot be told.
[[nodiscard]] std::string ExecutablePath();

// ExtractFilePath(ExecutablePath()): the program's own folder, with its '/'.
[[nodiscard]] std::string ExecutableFolder();

}  // namespace platform
