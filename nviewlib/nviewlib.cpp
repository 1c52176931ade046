// The exported entry points. Each one turns any C++ exception into its
// failure value: nothing may unwind into a caller that knows only the C ABI.
// Each starts by forgetting the thread's previous failure and, when it fails
// without a reason from below, gives one of its own.
#include "nviewlib/nviewlib.h"

#include "nviewlib/decode_file.h"
#include "nviewlib/jpeg_encoder.h"
#include "nviewlib/last_error.h"
#include "nviewlib/library_state.h"
#include "nviewlib/lossless_patch.h"
#include "nviewlib/reencode_patch.h"
#include "nviewlib/resave_like.h"
#include "nviewlib/thread_owned.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One state per calling thread: "the picture of the latest load" is the
// latest load of the thread that saves, so threads that each load and save
// their own pictures never see each other's, and need no lock. A program
// with one thread sees exactly the one state it always had.
nviewlib::LibraryState &State() {
    nviewlib::LibraryState *state = nviewlib::ThreadOwned<nviewlib::LibraryState>();
    if (state == nullptr) throw std::bad_alloc();
    return *state;
}

// The reason given when the work failed without saying why (an exception:
// memory ran out).
template <typename T>
T Failed(T value, nviewlib::ErrorKind kind = nviewlib::ErrorKind::OutOfMemory, const char *text = "not enough memory") {
    nviewlib::Fail(kind, text);
    return value;
}

}  // namespace

extern "C" {

const char *NViewLibLastError(int32_t *kind) {
    if (kind != nullptr) *kind = static_cast<int32_t>(nviewlib::LastErrorKind());
    return nviewlib::LastErrorText();
}

HBITMAP NViewLibLoad(const char *path, int32_t flag) {
    nviewlib::ClearError();
    try {
        return State().Load(path, flag);
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

int32_t NViewLibSaveAsJPG(int32_t quality, const char *path) {
    nviewlib::ClearError();
    try {
        return State().Save(quality, path);
    } catch (...) {
        return Failed<int32_t>(0);
    }
}

NvBitmap *NViewLibLoadRetained(const char *path, int32_t flag) {
    nviewlib::ClearError();
    try {
        return State().LoadRetained(path, flag);
    } catch (...) {
        return Failed<NvBitmap *>(nullptr);
    }
}

HBITMAP NViewLibLoadMemory(const void *bytes, int64_t size) {
    nviewlib::ClearError();
    try {
        return nviewlib::DecodeMemory(bytes, size, nviewlib::kAcceptAny).release();
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

int32_t NViewLibEncodeMemory(const NvBitmap *picture, int32_t quality, void **bytes, int64_t *size) {
    nviewlib::ClearError();
    try {
        if (bytes == nullptr || size == nullptr)
            return Failed<int32_t>(-1, nviewlib::ErrorKind::BadArgument, "no place for the bytes was given");
        *bytes = nullptr;
        *size = 0;
        if (picture == nullptr || picture->pixels == nullptr)
            return Failed<int32_t>(-1, nviewlib::ErrorKind::BadArgument, "no picture was given");
        std::vector<uint8_t> encoded;
        if (!nviewlib::EncodeJpegToMemory(picture->pixels, picture->width, picture->height, quality, encoded))
            return -1;
        void *block = std::malloc(encoded.size());
        if (block == nullptr) return Failed<int32_t>(-1, nviewlib::ErrorKind::OutOfMemory, "out of memory");
        std::memcpy(block, encoded.data(), encoded.size());
        *bytes = block;
        *size = static_cast<int64_t>(encoded.size());
        return 0;
    } catch (...) {
        return Failed<int32_t>(-1);
    }
}

int32_t NViewLibJpegSize(const char *path, int32_t *width, int32_t *height) {
    nviewlib::ClearError();
    try {
        if (width == nullptr || height == nullptr)
            return Failed<int32_t>(-1, nviewlib::ErrorKind::BadArgument, "no place for the size was given");
        int32_t w = 0, h = 0;
        if (!nviewlib::JpegPictureSize(path, w, h))
            return Failed<int32_t>(-1, nviewlib::ErrorKind::Unreadable, "the file has no readable JPEG header");
        *width = w;
        *height = h;
        return 0;
    } catch (...) {
        return Failed<int32_t>(-1);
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

// NotApplicable and Failed both leave the file as it was; the reason's kind
// tells the caller whether another call may still do it.
int32_t OutcomeCode(nviewlib::PatchOutcome outcome) {
    switch (outcome) {
    case nviewlib::PatchOutcome::Patched: return 0;
    case nviewlib::PatchOutcome::NotApplicable:
        return Failed<int32_t>(-1, nviewlib::ErrorKind::Unsupported, "the file cannot be patched this way");
    case nviewlib::PatchOutcome::Failed:
        return Failed<int32_t>(-1, nviewlib::ErrorKind::WriteFailed, "the new file could not be written");
    }
    return -1;
}

}  // namespace

int32_t NViewLibPatchLossless(const char *path, const NvPatch *patches, int32_t count, int32_t flags) {
    nviewlib::ClearError();
    try {
        bool ok = false;
        const std::vector<nviewlib::BlockPatch> list = PatchList(patches, count, ok);
        if (!ok) return Failed<int32_t>(-1, nviewlib::ErrorKind::BadArgument, "no blocks or a negative count were given");
        return OutcomeCode(nviewlib::PatchLossless(path, list.data(), list.size(), FlushOf(flags)));
    } catch (...) {
        return Failed<int32_t>(-1);
    }
}

int32_t NViewLibPatchReencode(const char *path, const NvPatch *patches, int32_t count, int32_t quality,
                              int32_t flags) {
    nviewlib::ClearError();
    try {
        bool ok = false;
        const std::vector<nviewlib::BlockPatch> list = PatchList(patches, count, ok);
        if (!ok) return Failed<int32_t>(-1, nviewlib::ErrorKind::BadArgument, "no blocks or a negative count were given");
        return OutcomeCode(nviewlib::ReencodeWithPatches(path, list.data(), list.size(), quality, FlushOf(flags)));
    } catch (...) {
        return Failed<int32_t>(-1);
    }
}

void NViewLibSetLanguage(int32_t) { nviewlib::ClearError(); }

void NViewLibSetCustomLang(const char *) { nviewlib::ClearError(); }

HBITMAP Load_JPG(const char *path) {
    nviewlib::ClearError();
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptJpeg, nullptr).release();
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

HBITMAP Load_GIF(const char *path) {
    nviewlib::ClearError();
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptGif, nullptr).release();
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

// The two below keep no state and take no lock: the authoring tool's batch
// decodes and compares pictures on every core.
HBITMAP NViewLibDecode(const char *path) {
    nviewlib::ClearError();
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptAny, nullptr).release();
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

HBITMAP NViewLibDecodeReusing(const char *path, HBITMAP reuse) {
    nviewlib::ClearError();
    // The pool hands reuse to the decoder when it is large enough; whatever
    // the decoder did not keep, the pool frees when it goes.
    nviewlib::BlockPool pool;
    if (reuse != nullptr)
        pool.Give(reuse, static_cast<size_t>(std::max(reuse->width, 0)) * static_cast<size_t>(std::max(reuse->height, 0)));
    try {
        return nviewlib::DecodeFile(path, nviewlib::kAcceptAny, nullptr, &pool).release();
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

HBITMAP NViewLibResaveLike(const char *likePath, const NvBitmap *picture) {
    nviewlib::ClearError();
    try {
        if (picture == nullptr) return Failed<HBITMAP>(nullptr, nviewlib::ErrorKind::BadArgument, "no picture was given");
        HBITMAP resaved = nviewlib::ResaveLike(likePath, *picture).release();
        if (resaved == nullptr)
            nviewlib::Fail(nviewlib::ErrorKind::Unsupported,
                           "the file to resave like is no three-component YCbCr JPEG, or the picture is too large");
        return resaved;
    } catch (...) {
        return Failed<HBITMAP>(nullptr);
    }
}

}  // extern "C"
