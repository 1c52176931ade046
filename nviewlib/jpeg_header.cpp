/*
 * Reads a JPEG header by parsing an in-memory copy of the file's first bytes. If that parse fails,
 * it tries again with the whole file. Each try gets a fresh HeaderRead, whose destructor destroys
 * the decompressor however the parse ended.
 */
#include "nviewlib/jpeg_header.h"

#include <memory>
#include <new>
#include <vector>

#include "nviewlib/input_file.h"

namespace nviewlib {

namespace {

constexpr size_t kHeaderPrefix = 64 * 1024;

struct HeaderRead {
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    bool created = false;
    ~HeaderRead() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// libjpeg state changed between setjmp and longjmp lives in *r, outside this frame.
bool Parse(HeaderRead *r, const std::vector<uint8_t> &bytes, HeaderLook look, void *context) {
    if (setjmp(r->trap.jump)) return false;
    // Set before the create, so a create that longjmps half-way is still destroyed.
    r->created = true;
    jpeg_create_decompress(&r->cinfo);
    jpeg_mem_src(&r->cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&r->cinfo, TRUE);
    return look(r->cinfo, context);
}

}  // namespace

bool LookAtJpegHeader(const char *path, HeaderLook look, void *context) {
    InputFile file;
    if (path == nullptr || !file.Open(path) || file.Size() <= 0) return false;
    const size_t size = static_cast<size_t>(file.Size());
    // There are at most two tries: 64 KiB, then the whole file. A 10 KiB file reads all of itself
    // on the first try, and a failure stops there because n equals size.
    for (size_t want : {kHeaderPrefix, size}) {
        const size_t n = want < size ? want : size;
        std::vector<uint8_t> bytes;
        try {
            bytes.resize(n);
        } catch (...) {
            return false;
        }
        if (file.ReadAt(0, bytes.data(), n) != n) return false;
        auto r = std::unique_ptr<HeaderRead>(new (std::nothrow) HeaderRead());
        if (!r) return false;
        r->cinfo.err = InstallErrorTrap(r->trap);
        if (Parse(r.get(), bytes, look, context)) return true;
        if (n == size) return false;
    }
    return false;
}

}  // namespace nviewlib
