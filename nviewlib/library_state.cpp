#include "nviewlib/library_state.h"

#include "nviewlib/decode_file.h"
#include "nviewlib/jpeg_encoder.h"
#include "nviewlib/last_error.h"
#include "nviewlib/replacement_file.h"

namespace nviewlib {

HBITMAP LibraryState::Load(const char *path, int32_t flag) {
    if (path == nullptr) {
        Fail(ErrorKind::BadArgument, "no file name was given");
        return nullptr;
    }
    const bool remember = flag == 1;
    JpegMetadata found;
    // Allocated up front so that nothing can fail once the picture is taken.
    std::string rememberedPath = remember ? path : "";
    BitmapBlock bitmap = DecodeFile(path, kAcceptAny, remember ? &found : nullptr);
    // The decoder writes into the caller's block; only a complete picture is
    // copied into the retained buffer, so a file that fails half-way leaves
    // the previous picture intact. The copy of an already-mapped buffer costs
    // about 3 ms for 12 megapixels here, against ~90 ms of decoding.
    if (!bitmap) return nullptr;
    if (!picture_.Assign(*bitmap)) {
        Fail(ErrorKind::OutOfMemory, "not enough memory for the picture");
        return nullptr;
    }
    Remember(path, remember, rememberedPath, found);
    return bitmap.release();
}

NvBitmap *LibraryState::LoadRetained(const char *path, int32_t flag) {
    if (path == nullptr) {
        Fail(ErrorKind::BadArgument, "no file name was given");
        return nullptr;
    }
    const bool remember = flag == 1;
    JpegMetadata found;
    std::string rememberedPath = remember ? path : "";
    // Decoded into a block of the picture's own pool (a second block, so a
    // file that fails half-way leaves the previous picture intact; the two
    // then take turns and neither is mapped afresh).
    BitmapBlock bitmap = DecodeFile(path, kAcceptAny, remember ? &found : nullptr, &picture_.Pool());
    if (!bitmap) return nullptr;
    picture_.Adopt(std::move(bitmap));
    Remember(path, remember, rememberedPath, found);
    return picture_.Picture();
}

void LibraryState::Remember(const char *path, bool remember, std::string &rememberedPath, JpegMetadata &found) {
    if (remember) {
        metadataPath_.swap(rememberedPath);
        metadata_ = std::move(found);
        haveMetadata_ = true;
    } else if (haveMetadata_ && metadataPath_ == path) {
        haveMetadata_ = false;
        metadataPath_.clear();
        metadata_ = JpegMetadata{};
    }
}

int32_t LibraryState::Save(int32_t quality, const char *path) {
    if (path == nullptr || *path == '\0') {
        Fail(ErrorKind::BadArgument, "no file name was given");
        return 0;
    }
    if (picture_.Empty()) {
        Fail(ErrorKind::BadArgument, "no picture has been loaded to save");
        return 0;
    }
    const JpegMetadata *metadata = haveMetadata_ && metadataPath_ == path ? &metadata_ : nullptr;
    ReplacementFile out;
    if (!out.Create(path)) return 0;
    const NvBitmap &picture = *picture_.Picture();
    if (!EncodeJpeg(picture.pixels, picture.width, picture.height, quality, metadata, out)) return 0;
    return out.Commit() ? 1 : 0;
}

}  // namespace nviewlib
