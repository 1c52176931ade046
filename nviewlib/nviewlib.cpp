// The exported entry points. Each one turns any C++ exception into its
// failure value: nothing may unwind into a caller that knows only the C ABI.
#include "nviewlib/nviewlib.h"

#include "nviewlib/decode_file.h"
#include "nviewlib/library_state.h"
#include "nviewlib/resave_like.h"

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
