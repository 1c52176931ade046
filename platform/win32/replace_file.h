#pragma once
#include <string>

namespace platform::win32 {

// Renames from over to in one step (MoveFileExW with REPLACE_EXISTING and
// WRITE_THROUGH: the rename reaches the disk before this returns). Paths are
// UTF-8. False when the rename did not happen; to is then untouched.
[[nodiscard]] bool ReplaceFile(const std::string &from, const std::string &to);

}  // namespace platform::win32
