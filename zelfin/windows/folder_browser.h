#pragma once
#include "platform/win32/windows_api.h"

#include <string>

#include "zelfin/engine/prompt_start.h"

namespace zelfin::win32 {

// The shell's folder browser owned by owner, in its newer resizable form
// with an edit field for a typed or pasted path; titleUtf8 (the package's
// prompt text) stands above the tree. It opens on start.folder with its
// sub-folders shown. When the folder holds the pictures it is the answer to
// begin with; otherwise the edit field is empty and OK stays disabled until
// the user picks a folder or types a path, so Return cannot answer with a
// folder nobody chose. Returns the chosen folder as UTF-8 with '/'
// separators, empty when none was chosen. Needs COM on the calling thread
// (OleInitialize).
[[nodiscard]] std::string BrowseForFolder(HWND owner, const std::string &titleUtf8, const PromptStart &start);

}  // namespace zelfin::win32
