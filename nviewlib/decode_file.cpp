/*
 * Turns a path, a memory buffer or an opened InputFile into a decoded picture. DecodeFile and
 * DecodeMemory only open their input; DecodeInput tells the format from the first bytes, checks it
 * against the caller's accept mask and runs the matching decoder, recording a reason through Fail
 * when it returns null.
 */
#include "nviewlib/decode_file.h"

#include "nviewlib/bmp_decoder.h"
#include "nviewlib/gif_decoder.h"
#include "nviewlib/jpeg_decoder.h"
#include "nviewlib/last_error.h"
#include "nviewlib/png_decoder.h"

namespace nviewlib {

BitmapBlock DecodeFile(const char *path, unsigned accept, JpegMetadata *keep, BlockPool *pool) {
    // Cleared first so that an early return for a null path or an unopenable file leaves nothing
    // from an earlier call.
    if (keep != nullptr) *keep = JpegMetadata{};
    InputFile file;
    if (path == nullptr) {
        Fail(ErrorKind::BadArgument, "no file name was given");
        return nullptr;
    }
    if (!file.Open(path)) {
        Fail(ErrorKind::Unreadable, "the file cannot be opened (it is missing, not a regular file, or not readable)");
        return nullptr;
    }
    return DecodeInput(file, accept, keep, pool);
}

BitmapBlock DecodeMemory(const void *bytes, int64_t size, unsigned accept) {
    InputFile input;
    if (!input.OpenMemory(bytes, size)) {
        Fail(ErrorKind::BadArgument, "no bytes were given");
        return nullptr;
    }
    return DecodeInput(input, accept, nullptr, nullptr);
}

BitmapBlock DecodeInput(InputFile &file, unsigned accept, JpegMetadata *keep, BlockPool *pool) {
    if (keep != nullptr) *keep = JpegMetadata{};
    uint8_t head[kSniffBytes];
    // ReadAt leaves the position at 0 for the decoder; got is below kSniffBytes for a short file
    // and 0 for an empty one or a read error.
    const size_t got = file.ReadAt(0, head, sizeof head);
    const ImageFormat format = SniffFormat(head, got);
    if (format == ImageFormat::kUnknown) {
        Fail(ErrorKind::Unreadable, got == 0 ? "the file is empty" : "the file is not a JPEG, BMP, PNG or GIF picture");
        return nullptr;
    }
    // Example: a GIF tests bit 1 << kGif; with accept == kAcceptJpeg that bit is clear, so the
    // JPEG-specific text is given.
    if ((accept & (1u << static_cast<unsigned>(format))) == 0) {
        Fail(ErrorKind::Unsupported, accept == kAcceptJpeg  ? "the file is not a JPEG picture"
                                     : accept == kAcceptGif ? "the file is not a GIF picture"
                                                            : "the file's format is not one this call reads");
        return nullptr;
    }
    BitmapBlock bitmap;
    // Stays empty for the JPEG case.
    const char *damaged = "";
    switch (format) {
    case ImageFormat::kJpeg:
        bitmap = DecodeJpeg(file, keep, pool);
        break;
    case ImageFormat::kBmp:
        bitmap = DecodeBmp(file, pool);
        damaged = "the BMP data is damaged, too large or of a kind not read";
        break;
    case ImageFormat::kPng:
        bitmap = DecodePng(file, pool);
        damaged = "the PNG data is damaged, too large or of a kind not read";
        break;
    case ImageFormat::kGif:
        bitmap = DecodeGif(file, pool);
        damaged = "the GIF data is damaged, too large or of a kind not read";
        break;
    case ImageFormat::kUnknown:
        break;
    }
    // The JPEG decoder gives its own reason.
    if (!bitmap) Fail(ErrorKind::Unreadable, damaged);
    // A failed decode leaves keep empty, whatever the decoder wrote into it.
    if (!bitmap && keep != nullptr) *keep = JpegMetadata{};
    return bitmap;
}

}  // namespace nviewlib
