// A library planted in a package: every call goes to the real NVIEWLIB.DLL
// in the folder "real/" beside it, but every file it writes gets one byte
// more at its end. Still a JPEG any viewer shows, with other bytes than the
// package's own library writes: what the result check must catch.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "nviewlib/nviewlib.h"

namespace {

void *Real() {
    // The real library is opened once, on the first call, and kept for every later call.
    static void *module = [] {
        Dl_info info{};
        // dladdr on one of this library's own functions gives the path of this library file.
        dladdr(reinterpret_cast<void *>(&Real), &info);
        std::string folder = info.dli_fname != nullptr ? info.dli_fname : "";
        // The folder keeps its trailing '/'; with no '/' at all, rfind gives npos, npos + 1 wraps
        // to 0, and the folder becomes empty, so "real/NVIEWLIB.DLL" is then relative.
        folder = folder.substr(0, folder.rfind('/') + 1);
        // RTLD_LOCAL keeps the real library's exports, which carry the same names as the functions
        // here, out of the global symbol scope.
        return dlopen((folder + "real/NVIEWLIB.DLL").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return module;
}

template <typename Fn>
Fn RealCall(const char *name) {
    // The symbol is looked up afresh on each call; nothing is cached.
    return reinterpret_cast<Fn>(dlsym(Real(), name));
}

// Appends a single zero byte; when the file cannot be opened, nothing is written and nothing is
// reported.
void AppendByte(const char *path) {
    if (std::FILE *file = std::fopen(path, "ab")) {
        std::fputc(0, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" {

NVIEWLIB_API HBITMAP NViewLibLoad(const char *path, int32_t flag) {
    return RealCall<decltype(&NViewLibLoad)>("NViewLibLoad")(path, flag);
}
NVIEWLIB_API int32_t NViewLibSaveAsJPG(int32_t quality, const char *path) {
    const int32_t saved = RealCall<decltype(&NViewLibSaveAsJPG)>("NViewLibSaveAsJPG")(quality, path);
    // Here a return of 1 counts as saved, while the two patch functions below count 0 as done;
    // only then is the byte added.
    if (saved == 1) AppendByte(path);
    return saved;
}
NVIEWLIB_API void NViewLibSetLanguage(int32_t language) {
    RealCall<decltype(&NViewLibSetLanguage)>("NViewLibSetLanguage")(language);
}
NVIEWLIB_API void NViewLibSetCustomLang(const char *path) {
    RealCall<decltype(&NViewLibSetCustomLang)>("NViewLibSetCustomLang")(path);
}
NVIEWLIB_API HBITMAP Load_JPG(const char *path) { return RealCall<decltype(&Load_JPG)>("Load_JPG")(path); }
NVIEWLIB_API HBITMAP Load_GIF(const char *path) { return RealCall<decltype(&Load_GIF)>("Load_GIF")(path); }
NVIEWLIB_API const char *NViewLibLastError(int32_t *kind) {
    return RealCall<decltype(&NViewLibLastError)>("NViewLibLastError")(kind);
}
NVIEWLIB_API NvBitmap *NViewLibLoadRetained(const char *path, int32_t flag) {
    return RealCall<decltype(&NViewLibLoadRetained)>("NViewLibLoadRetained")(path, flag);
}
NVIEWLIB_API HBITMAP NViewLibLoadMemory(const void *bytes, int64_t size) {
    return RealCall<decltype(&NViewLibLoadMemory)>("NViewLibLoadMemory")(bytes, size);
}
NVIEWLIB_API int32_t NViewLibJpegSize(const char *path, int32_t *width, int32_t *height) {
    return RealCall<decltype(&NViewLibJpegSize)>("NViewLibJpegSize")(path, width, height);
}
NVIEWLIB_API int32_t NViewLibPatchLossless(const char *path, const NvPatch *patches, int32_t count, int32_t flags) {
    const int32_t done = RealCall<decltype(&NViewLibPatchLossless)>("NViewLibPatchLossless")(path, patches, count, flags);
    // The byte goes on after the real library has finished writing the file, so the file on disk
    // differs from what the real library wrote.
    if (done == 0) AppendByte(path);
    return done;
}
NVIEWLIB_API int32_t NViewLibPatchReencode(const char *path, const NvPatch *patches, int32_t count, int32_t quality,
                                           int32_t flags) {
    const int32_t done =
        RealCall<decltype(&NViewLibPatchReencode)>("NViewLibPatchReencode")(path, patches, count, quality, flags);
    if (done == 0) AppendByte(path);
    return done;
}
NVIEWLIB_API HBITMAP NViewLibDecode(const char *path) {
    return RealCall<decltype(&NViewLibDecode)>("NViewLibDecode")(path);
}
NVIEWLIB_API HBITMAP NViewLibResaveLike(const char *likePath, const NvBitmap *picture) {
    return RealCall<decltype(&NViewLibResaveLike)>("NViewLibResaveLike")(likePath, picture);
}

}  // extern "C"
