#include "nviewlib/decode_file.h"

#include "nviewlib/bmp_decoder.h"
#include "nviewlib/gif_decoder.h"
#include "nviewlib/jpeg_decoder.h"
#include "nviewlib/png_decoder.h"

namespace nviewlib {

BitmapBlock DecodeFile(const char *path, unsigned accept, JpegMetadata *keep, BlockPool *pool) {
    if (keep != nullptr) *keep = JpegMetadata{};
    InputFile file;
    if (path == nullptr || !file.Open(path)) return nullptr;
    return DecodeInput(file, accept, keep, pool);
}

BitmapBlock DecodeMemory(const void *bytes, int64_t size, unsigned accept) {
    InputFile input;
    if (!input.OpenMemory(bytes, size)) return nullptr;
    return DecodeInput(input, accept, nullptr, nullptr);
}

BitmapBlock DecodeInput(InputFile &file, unsigned accept, JpegMetadata *keep, BlockPool *pool) {
    if (keep != nullptr) *keep = JpegMetadata{};
    uint8_t head[kSniffBytes];
    const size_t got = file.ReadAt(0, head, sizeof head);
    const ImageFormat format = SniffFormat(head, got);
    if ((accept & (1u << static_cast<unsigned>(format))) == 0) return nullptr;
    switch (format) {
    case ImageFormat::kJpeg:
        return DecodeJpeg(file, keep, pool);
    case ImageFormat::kBmp:
        return DecodeBmp(file, pool);
    case ImageFormat::kPng:
        return DecodePng(file, pool);
    case ImageFormat::kGif:
        return DecodeGif(file, pool);
    case ImageFormat::kUnknown:
        break;
    }
    return nullptr;
}

}  // namespace nviewlib
