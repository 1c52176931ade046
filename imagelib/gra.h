#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "nviewlib/nviewlib.h"

// The binding to NVIEWLIB.DLL, one static instance per program. Fields in
// binding order; an entry point the library lacks stays null.
class Gra {
public:
    Gra() = default;
    ~Gra();
    Gra(const Gra &) = delete;
    Gra &operator=(const Gra &) = delete;

    void *module = nullptr;
    NViewLibSetLanguageFn NViewLibSetLanguage = nullptr;
    NViewLibSetCustomLangFn NViewLibSetCustomLang = nullptr;
    NViewLibLoadFn NViewLibLoad = nullptr;
    NViewLibSaveAsJPGFn NViewLibSaveAsJPG = nullptr;
    LoadJPGFn Load_JPG = nullptr;
    LoadGIFFn Load_GIF = nullptr;
    // Optional additions (the authoring tool's change detection); null when
    // the library lacks them, which the six names above never depend on.
    NViewLibDecodeFn NViewLibDecode = nullptr;
    NViewLibDecodeReusingFn NViewLibDecodeReusing = nullptr;
    NViewLibResaveLikeFn NViewLibResaveLike = nullptr;
    // The library's extensions (see nviewlib.h), bound after the six.
    NViewLibLoadRetainedFn NViewLibLoadRetained = nullptr;
    NViewLibLoadMemoryFn NViewLibLoadMemory = nullptr;
    NViewLibJpegSizeFn NViewLibJpegSize = nullptr;
    NViewLibPatchLosslessFn NViewLibPatchLossless = nullptr;
    NViewLibPatchReencodeFn NViewLibPatchReencode = nullptr;
    NViewLibLastErrorFn NViewLibLastError = nullptr;
    NViewLibEncodeMemoryFn NViewLibEncodeMemory = nullptr;

    // Opens NVIEWLIB.DLL from the running program's own folder only (never a
    // search path) and resolves the six names. False when it is missing or
    // not a loadable library. The extensions are bound too when present.
    [[nodiscard]] bool Load();
    // The same from a given folder (ending in '/'); used by Load and tests.
    [[nodiscard]] bool LoadFrom(const std::string &folder);
    void Unload();

    // A missing NViewLibLoad behaves as a load that failed.
    [[nodiscard]] HBITMAP LoadPicture(const std::string &path, int flag) const;
    // Decodes without touching the library's remembered picture, so several
    // threads may call it at once; falls back to LoadPicture(path, 0) (which
    // serialises inside the library) when the library lacks NViewLibDecode.
    [[nodiscard]] HBITMAP DecodePicture(const std::string &path) const;
    // DecodePicture into reuse's block when the library can (see
    // NViewLibDecodeReusing): reuse is taken over either way, returned as the
    // picture or freed. A library without the call frees it and decodes anew.
    [[nodiscard]] HBITMAP DecodePictureReusing(const std::string &path, HBITMAP reuse) const;
    // NViewLibResaveLike; null when missing or failed.
    [[nodiscard]] HBITMAP ResaveLike(const std::string &likePath, const NvBitmap &picture) const;
    // The library's own copy of the loaded picture, to draw on and then save;
    // a missing extension behaves as a load that failed.
    [[nodiscard]] NvBitmap *LoadRetained(const std::string &path, int flag) const;
    // A new handle decoded from a whole file's bytes in memory; a missing
    // extension behaves as a load that failed.
    [[nodiscard]] HBITMAP LoadFromMemory(const void *bytes, size_t size) const;
    // The picture as a JPEG file's bytes (NViewLibEncodeMemory); empty when
    // the library lacks the extension or the encode failed.
    [[nodiscard]] std::vector<uint8_t> EncodeJpeg(const NvBitmap &picture, int quality) const;
    // A missing NViewLibSaveAsJPG behaves as a save that failed.
    [[nodiscard]] bool SaveAsJpeg(int quality, const std::string &path) const;

    // Why the latest library call of this thread failed (see
    // NViewLibLastError): the library's text, and its kind in *kind when not
    // null. A library without the call gives "" and NVIEWLIB_ERROR_NONE.
    [[nodiscard]] std::string LastError(int32_t *kind = nullptr) const;
};

// The program-wide instance.
Gra &TheGra();
