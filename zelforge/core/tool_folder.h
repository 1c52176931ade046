#pragma once
#include <string>

namespace zelforge {

// The authoring tool's folder, where "zelfin.exx", NVIEWLIB.DLL and windows/
// lie, for a program started from programFolder ('/'-terminated).
//
// programFolder itself when NVIEWLIB.DLL is beside the program: the build's
// dist/ folder, the Windows tool folder, an unpacked copy. Otherwise the
// installed layout, where the program is in <prefix>/bin/ and its folder is
// <prefix>/ + installedToolFolder ('/'-terminated, relative to the prefix).
// That folder is returned whether or not it exists, so that a missing library
// is reported where the installation should have put it.
[[nodiscard]] std::string ToolFolderOf(const std::string &programFolder, const std::string &installedToolFolder);

// ToolFolderOf the running program, with the installation's own layout.
[[nodiscard]] std::string ToolFolder();

}  // namespace zelforge
