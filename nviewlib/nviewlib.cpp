// The exported entry points. Each one turns any C++ exception into its
// failure value: nothing may unwind into a caller that knows only the C ABI.
#include "nviewlib/nviewlib.h"

#include "nviewlib/decode_file.h"
#include "nviewlib/library_state.h"
#include "nviewlib/lossless_patch.h"
#include "nviewlib/reencode_patch.h"
#include "nviewlib/resave_like.h"

#include <vector>

namespace {

// One state per calling thread: "the picture of the latest load" is the
// latest load of the thread that saves, so threads that each load and save
// their own pictures never see each other's, and need no lock. A program
// with one thread sees exactly the one state it always had.
nviewlib::LibraryState &State() {
    static thread_local nviewlib::LibraryState state;
    return state;
}

}  // namespace

extern "C" {

HBITMAP NViewLibLoad(const char *path, int32_t flag) {
    try {
        return State().Load(path, flag);
    } catch (...) {
        return nullptr;
    }
}

int32_t NViewLibSaveAsJPG(int32_t quality, const char *path) {
    try {
        return State().Save(quality, path);
    } catch (...) {
        return 0;
    }
}

NvBitmap *NViewLibLoadRetained(const char *path, int32_t flag) {
    try {
        return State().LoadRetained(path, flag);
    } catch (...) {
        return nullptr;
    }
}

HBITMAP NViewLibLoadMemory(const void *bytes, int64_t size) {
    try {
        return nviewlib::DecodeMemory(bytes, size, nviewlib::kAcceptAny).release();
    } catch (...) {
        return nullptr;
    }
}

int32_t NViewLibJpegSize(const char *path, int32_t *width, int32_t *height) {
    try {
        if (width == nullptr || height == nullptr) return 0;
        int32_t w = 0, h = 0;
        if (!nviewlib::JpegPictureSize(path, w, h)) return 0;
        *width = w;
        *height = h;
        return 1;
    } catch (...) {
        return 0;
    }
}

namespace {

// The patches as the library's own list; empty with ok false when the
// arguments are unusable.
std::vector<nviewlib::BlockPatch> PatchList(const NvPatch *patches, int32_t count, bool &ok) {
    ok = count >= 0 && (count == 0 || patches != nullptr);
    std::vector<nviewlib::BlockPatch> list;
    if (!ok) return list;
    list.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) list[i] = {patches[i].x, patches[i].y, patches[i].block};
    return list;
}

nviewlib::PatchFlush FlushOf(int32_t flags) {
    return (flags & NVIEWLIB_UNFLUSHED) != 0 ? nviewlib::PatchFlush::ByCaller : nviewlib::PatchFlush::Now;
}

int32_t OutcomeCode(nviewlib::PatchOutcome outcome) {
    switch (outcome) {
    case nviewlib::PatchOutcome::Patched: return 1;
    case nviewlib::PatchOutcome::NotApplicable: return 0;
    case nviewlib::PatchOutcome::Failed: return -1;
    }
    return -1;
}

}  // namespace

int32_t NViewLibPatchLossless(const char *path, const NvPatch *patches, int32_t count, int32_t flags) {
    try {
        bool ok = false;
        const std::vector<nviewlib::BlockPatch> list = PatchList(patches, count, ok);
        if (!ok) return 0;
        return OutcomeCode(nviewlib::PatchLossless(path, list.data(), list.size(), FlushOf(flags)));
    } catch (...) {
        return -1;
    }
}

int32_t NViewLibPatchReencode(const char *path, const NvPatch *patches, int32_t count, int32_t quality,
                              int32_t flags) {
    try {
        bool ok = false;
        const std::vector<nviewlib::BlockPatch> list = PatchList(patches, count, ok);
        if (!ok) return 0;
        return OutcomeCode(nviewlib::ReencodeWithPatches(path, list.data(), list.size(), quality, FlushOf(flags)));
    } catch (...) {
        return -1;
    }
}

void NViewLibSetLanguage(int32_t) {}

void NViewLibSetCustomLang(const char *) {}

HBITMAP Load_JPG(const char *path) {
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptJpeg, nullptr).release();
    } catch (...) {
        return nullptr;
    }
}

HBITMAP Load_GIF(const char *path) {
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptGif, nullptr).release();
    } catch (...) {
        return nullptr;
    }
}

// The two below keep no state and take no lock: the authoring tool's batch
// decodes and compares pictures on every core.
HBITMAP NViewLibDecode(const char *path) {
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptAny, nullptr).release();
    } catch (...) {
        return nullptr;
    }
}

HBITMAP NViewLibResaveLike(const char *likePath, const NvBitmap *picture) {
    try {
        if (picture == nullptr) return nullptr;
        return nviewlib::ResaveLike(likePath, *picture).release();
    } catch (...) {
        return nullptr;
    }
}

}  // extern "C"
