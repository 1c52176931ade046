/*
 * Binds the image library's exports to Gra's function pointers and wraps each one in a method that
 * checks first that its entry point is present. LoadFrom drops any earlier binding, opens the
 * library file in the given folder and resolves every name, leaving null each name the library
 * lacks. Unload closes the module and clears every pointer, so no pointer outlives its module.
 * When an entry point is null, the wrappers return null, false or empty, or fall back to an older
 * call. TheGra holds the program-wide instance.
 */
#include "imagelib/gra.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "imagelib/library_module.h"
#include "platform/path.h"

namespace {

template <typename Fn>
Fn Resolve(void *module, const char *name) {
    // FindExport gives nullptr for an absent name, so the cast yields a null function pointer.
    return reinterpret_cast<Fn>(imagelib::FindExport(module, name));
}

}  // namespace

// The library is closed when the instance is destroyed.
Gra::~Gra() { Unload(); }

bool Gra::Load() { return LoadFrom(platform::ExecutableFolder()); }

bool Gra::LoadFrom(const std::string &folder) {
    // Unloading first lets LoadFrom be called again without keeping the earlier module open; if
    // the open then fails, every pointer is null.
    Unload();
    // Exactly this file: a bare name would search the library path, which a
    // stranger's package must not steer.
    module = imagelib::OpenLibraryFile(folder + "NVIEWLIB.DLL");
    // Only the module has to open: any entry point, including the six core ones, may still come
    // back null.
    if (module == nullptr) return false;
    NViewLibSetLanguage = Resolve<NViewLibSetLanguageFn>(module, "NViewLibSetLanguage");
    NViewLibSetCustomLang = Resolve<NViewLibSetCustomLangFn>(module, "NViewLibSetCustomLang");
    NViewLibLoad = Resolve<NViewLibLoadFn>(module, "NViewLibLoad");
    NViewLibSaveAsJPG = Resolve<NViewLibSaveAsJPGFn>(module, "NViewLibSaveAsJPG");
    Load_JPG = Resolve<LoadJPGFn>(module, "Load_JPG");
    Load_GIF = Resolve<LoadGIFFn>(module, "Load_GIF");
    NViewLibDecode = Resolve<NViewLibDecodeFn>(module, "NViewLibDecode");
    NViewLibDecodeReusing = Resolve<NViewLibDecodeReusingFn>(module, "NViewLibDecodeReusing");
    NViewLibResaveLike = Resolve<NViewLibResaveLikeFn>(module, "NViewLibResaveLike");
    NViewLibLoadRetained = Resolve<NViewLibLoadRetainedFn>(module, "NViewLibLoadRetained");
    NViewLibLoadMemory = Resolve<NViewLibLoadMemoryFn>(module, "NViewLibLoadMemory");
    NViewLibJpegSize = Resolve<NViewLibJpegSizeFn>(module, "NViewLibJpegSize");
    NViewLibPatchLossless = Resolve<NViewLibPatchLosslessFn>(module, "NViewLibPatchLossless");
    NViewLibPatchReencode = Resolve<NViewLibPatchReencodeFn>(module, "NViewLibPatchReencode");
    NViewLibLastError = Resolve<NViewLibLastErrorFn>(module, "NViewLibLastError");
    NViewLibEncodeMemory = Resolve<NViewLibEncodeMemoryFn>(module, "NViewLibEncodeMemory");
    return true;
}

void Gra::Unload() {
    if (module != nullptr) imagelib::CloseLibraryFile(module);
    module = nullptr;
    NViewLibSetLanguage = nullptr;
    NViewLibSetCustomLang = nullptr;
    NViewLibLoad = nullptr;
    NViewLibSaveAsJPG = nullptr;
    Load_JPG = nullptr;
    Load_GIF = nullptr;
    NViewLibDecode = nullptr;
    NViewLibDecodeReusing = nullptr;
    NViewLibResaveLike = nullptr;
    NViewLibLoadRetained = nullptr;
    NViewLibLoadMemory = nullptr;
    NViewLibJpegSize = nullptr;
    NViewLibPatchLossless = nullptr;
    NViewLibPatchReencode = nullptr;
    NViewLibLastError = nullptr;
    NViewLibEncodeMemory = nullptr;
}

HBITMAP Gra::LoadPicture(const std::string &path, int flag) const {
    if (NViewLibLoad == nullptr) return nullptr;
    return NViewLibLoad(path.c_str(), flag);
}

HBITMAP Gra::DecodePicture(const std::string &path) const {
    // Without the thread-safe decode, this falls back to the flag-0 load path.
    if (NViewLibDecode == nullptr) return LoadPicture(path, 0);
    return NViewLibDecode(path.c_str());
}

HBITMAP Gra::DecodePictureReusing(const std::string &path, HBITMAP reuse) const {
    if (NViewLibDecodeReusing != nullptr) return NViewLibDecodeReusing(path.c_str(), reuse);
    // The caller hands reuse over in every case, so without the extension it is freed here before
    // a fresh decode.
    std::free(reuse);
    return DecodePicture(path);
}

HBITMAP Gra::ResaveLike(const std::string &likePath, const NvBitmap &picture) const {
    if (NViewLibResaveLike == nullptr) return nullptr;
    return NViewLibResaveLike(likePath.c_str(), &picture);
}

NvBitmap *Gra::LoadRetained(const std::string &path, int flag) const {
    if (NViewLibLoadRetained == nullptr) return nullptr;
    return NViewLibLoadRetained(path.c_str(), flag);
}

HBITMAP Gra::LoadFromMemory(const void *bytes, size_t size) const {
    // A size beyond INT64_MAX cannot be passed as the library's int64_t and is treated as a failed
    // load.
    if (NViewLibLoadMemory == nullptr || size > static_cast<size_t>(INT64_MAX)) return nullptr;
    return NViewLibLoadMemory(bytes, static_cast<int64_t>(size));
}

std::vector<uint8_t> Gra::EncodeJpeg(const NvBitmap &picture, int quality) const {
    if (NViewLibEncodeMemory == nullptr) return {};
    void *bytes = nullptr;
    int64_t size = 0;
    // The encode counts as successful only when it returns 0 and hands back a non-null buffer.
    if (NViewLibEncodeMemory(&picture, quality, &bytes, &size) != 0 || bytes == nullptr) return {};
    // The library's buffer is released with free() when this returns, after its bytes have been
    // copied into the vector.
    const std::unique_ptr<void, decltype(&std::free)> held(bytes, &std::free);
    const auto *begin = static_cast<const uint8_t *>(bytes);
    return std::vector<uint8_t>(begin, begin + size);
}

bool Gra::SaveAsJpeg(int quality, const std::string &path) const {
    if (NViewLibSaveAsJPG == nullptr) return false;
    // Only a return value of exactly 1 counts as a successful save.
    return NViewLibSaveAsJPG(quality, path.c_str()) == 1;
}

std::string Gra::LastError(int32_t *kind) const {
    int32_t found = NVIEWLIB_ERROR_NONE;
    const char *text = NViewLibLastError != nullptr ? NViewLibLastError(&found) : nullptr;
    // kind is NVIEWLIB_ERROR_NONE whenever there is no text, whatever the library put into found.
    if (kind != nullptr) *kind = text != nullptr ? found : NVIEWLIB_ERROR_NONE;
    return text != nullptr ? std::string(text) : std::string();
}

Gra &TheGra() {
    // A function-local static, built on the first call; its destructor unloads the library when
    // the program exits.
    static Gra instance;
    return instance;
}
