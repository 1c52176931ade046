#include "imagelib/library_module.h"

#include <dlfcn.h>

namespace imagelib {

void *OpenLibraryFile(const std::string &path) {
    // A path with a '/' makes dlopen take exactly this file: a bare name
    // would search the library path, which a stranger's package must not steer.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *FindExport(void *module, const char *name) { return dlsym(module, name); }

void CloseLibraryFile(void *module) { dlclose(module); }

}  // namespace imagelib
