#pragma once
#include <string>

namespace imagelib {

// Loads exactly the library file at path (never a search path); nullptr when
// it is missing or not a loadable library.
[[nodiscard]] void *OpenLibraryFile(const std::string &path);
// The address of an exported name, nullptr when the library lacks it.
[[nodiscard]] void *FindExport(void *module, const char *name);
void CloseLibraryFile(void *module);

}  // namespace imagelib
