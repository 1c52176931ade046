#include "imagelib/library_module.h"

#include <cstring>

#include "nviewlib/nviewlib.h"

namespace imagelib {

namespace {

// The page carries its library compiled into the same module: there is no
// file to load, and the names resolve to the functions linked in. The list
// is the library's export list; a name not on it is absent, as in a file.
struct Export {
    const char *name;
    void *address;
};

template <typename Fn>
void *AddressOf(Fn fn) {
    return reinterpret_cast<void *>(fn);
}

const Export kExports[] = {
    {"NViewLibLoad", AddressOf(&NViewLibLoad)},
    {"NViewLibSaveAsJPG", AddressOf(&NViewLibSaveAsJPG)},
    {"NViewLibSetLanguage", AddressOf(&NViewLibSetLanguage)},
    {"NViewLibSetCustomLang", AddressOf(&NViewLibSetCustomLang)},
    {"Load_JPG", AddressOf(&Load_JPG)},
    {"Load_GIF", AddressOf(&Load_GIF)},
    {"NViewLibLoadRetained", AddressOf(&NViewLibLoadRetained)},
    {"NViewLibLoadMemory", AddressOf(&NViewLibLoadMemory)},
    {"NViewLibJpegSize", AddressOf(&NViewLibJpegSize)},
    {"NViewLibPatchLossless", AddressOf(&NViewLibPatchLossless)},
    {"NViewLibPatchReencode", AddressOf(&NViewLibPatchReencode)},
    {"NViewLibDecode", AddressOf(&NViewLibDecode)},
    {"NViewLibResaveLike", AddressOf(&NViewLibResaveLike)},
    {"NViewLibLastError", AddressOf(&NViewLibLastError)},
    {"NViewLibEncodeMemory", AddressOf(&NViewLibEncodeMemory)},
    {"NViewLibDecodeReusing", AddressOf(&NViewLibDecodeReusing)},
};

// Any address that is not null: the handle is never dereferenced.
int linkedLibrary = 0;

}  // namespace

void *OpenLibraryFile(const std::string &) { return &linkedLibrary; }

void *FindExport(void *module, const char *name) {
    if (module != &linkedLibrary || name == nullptr) return nullptr;
    for (const Export &entry : kExports)
        if (std::strcmp(entry.name, name) == 0) return entry.address;
    return nullptr;
}

void CloseLibraryFile(void *) {}

}  // namespace imagelib
