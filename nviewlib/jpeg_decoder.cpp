#include "nviewlib/jpeg_decoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nviewlib/jpeg_errors.h"
#include "nviewlib/jpeg_layout.h"
#include "nviewlib/last_error.h"
#include "nviewlib/picture_limits.h"
#include "nviewlib/thread_owned.h"

namespace nviewlib {

namespace {

// A hostile progressive file can hold thousands of tiny scans, each of which
// walks the whole coefficient buffer; real encoders write about ten.
constexpr int kMaxScans = 500;

constexpr size_t kInputChunk = 64 * 1024;

struct FileSource {
    jpeg_source_mgr pub;
    InputFile *file;
    // Set once jpeg_start_decompress has returned: from then on libjpeg
    // reads entropy data of a single-scan file row by row.
    bool scanlinePhase;
    JOCTET buffer[kInputChunk];
};

// libjpeg's bit reader fetches ahead of what it needs, so the end of the file
// is met even when all data has arrived. In the scanline phase we then feed
// a fake EOI like libjpeg's own sources do: if bits were really missing, the
// entropy decoder says so with JWRN_HIT_MARKER, which the trap turns into a
// failure. Earlier (headers, or the buffering of a progressive file), the end
// of the file is always premature.
boolean FillInput(j_decompress_ptr cinfo) {
    auto *src = reinterpret_cast<FileSource *>(cinfo->src);
    const size_t n = src->file->Read(src->buffer, kInputChunk);
    if (src->file->Failed()) ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        if (!src->scanlinePhase) ERREXIT(cinfo, JERR_INPUT_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto *src = reinterpret_cast<FileSource *>(cinfo->src);
    const size_t want = static_cast<size_t>(count);
    if (want <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += want;
        src->pub.bytes_in_buffer -= want;
        return;
    }
    src->file->Skip(want - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
}

void NoOp(j_decompress_ptr) {}

void CheckScanCount(j_common_ptr cinfo) {
    auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) ERREXIT(cinfo, JERR_NOT_COMPILED);
}

// One per thread, kept from load to load: the decompressor and its input
// buffer are made once. After a load that succeeded the object is reset with
// jpeg_abort_decompress; after a failure it is destroyed and made afresh.
struct Decode {
    InputFile *file = nullptr;
    JpegMetadata *keep = nullptr;
    jpeg_decompress_struct cinfo{};
    JpegErrorTrap trap{};
    jpeg_progress_mgr progress{};
    FileSource source{};
    RowSink *sink = nullptr;
    bool created = false;
    bool tooLarge = false;

    Decode() = default;
    Decode(const Decode &) = delete;
    Decode &operator=(const Decode &) = delete;
    ~Decode() { Destroy(); }
    void Destroy() {
        if (created) jpeg_destroy_decompress(&cinfo);
        created = false;
    }
};

// Reads the file's segments and trailer (see jpeg_layout.h) apart from
// libjpeg, which stops at the main picture's EOI. Returns false when memory
// runs out or the file's layout is unreadable, so that no C++ exception
// unwinds through the frame that holds the setjmp.
bool KeepMetadata(Decode &d) noexcept {
    return ReadJpegMetadata(*d.file, *d.keep);
}

// Adobe applications store CMYK inverted (0 = full ink) and mark the file
// with an APP14 "Adobe" segment; other writers store plain ink amounts.
// Either way the naive conversion R = (1 - C)(1 - K) is what viewers show
// without a colour profile. Converts in place: 4 bytes in, one word out.
void CmykRowToRgb(uint32_t *row, size_t width, bool inverted) {
    auto *bytes = reinterpret_cast<const uint8_t *>(row);
    for (size_t x = 0; x < width; ++x) {
        unsigned c = bytes[4 * x], m = bytes[4 * x + 1], y = bytes[4 * x + 2], k = bytes[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const uint32_t r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        row[x] = (r << 16) | (g << 8) | b;
    }
}

// libjpeg-turbo may leave any value in the X byte of BGRX; our ABI promises
// 0. Four pixels at a time: this runs over every decoded pixel.
void ClearTopBytes(uint32_t *row, size_t width) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= width; x += 4) {
        auto *four = reinterpret_cast<__m128i *>(row + x);
        _mm_storeu_si128(four, _mm_and_si128(_mm_loadu_si128(four), keep));
    }
#endif
    for (; x < width; ++x) row[x] &= 0x00FFFFFFu;
}

// All libjpeg calls happen here, between the setjmp and any longjmp; the
// state they change lives in *d, outside this frame.
bool Run(Decode *d) {
    if (setjmp(d->trap.jump)) return false;
    if (!d->created) {
        // Before the call: a create that fails half-way must still be
        // destroyed (jpeg_destroy copes with what a failed create leaves).
        d->created = true;
        jpeg_create_decompress(&d->cinfo);
    }
    d->source.pub.init_source = NoOp;
    d->source.pub.fill_input_buffer = FillInput;
    d->source.pub.skip_input_data = SkipInput;
    d->source.pub.resync_to_restart = jpeg_resync_to_restart;
    d->source.pub.term_source = NoOp;
    d->source.pub.bytes_in_buffer = 0;
    d->source.pub.next_input_byte = nullptr;
    d->source.file = d->file;
    d->source.scanlinePhase = false;
    d->cinfo.src = &d->source.pub;
    d->progress.progress_monitor = CheckScanCount;
    d->cinfo.progress = &d->progress;
    jpeg_read_header(&d->cinfo, TRUE);
    if (!PictureSizeAllowed(d->cinfo.image_width, d->cinfo.image_height)) {
        d->tooLarge = true;
        return false;
    }

    bool cmyk = false;
    switch (d->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        d->cinfo.out_color_space = JCS_EXT_BGRX;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d->cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        return false;
    }
    if (d->keep != nullptr && !KeepMetadata(*d)) return false;

    jpeg_start_decompress(&d->cinfo);
    d->source.scanlinePhase = true;
    const JDIMENSION width = d->cinfo.output_width, height = d->cinfo.output_height;
    if (d->cinfo.output_components != 4 || width != d->cinfo.image_width || height != d->cinfo.image_height)
        return false;
    if (!d->sink->Start(width, height)) return false;

    const bool inverted = d->cinfo.saw_Adobe_marker != 0;
    JSAMPROW rows[RowSink::kMaxBand];
    while (d->cinfo.output_scanline < height) {
        const JDIMENSION first = d->cinfo.output_scanline;
        const JDIMENSION count = height - first < RowSink::kMaxBand ? height - first : RowSink::kMaxBand;
        uint32_t *band = d->sink->Band(first, count);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(band + size_t{i} * width);
        const JDIMENSION got = jpeg_read_scanlines(&d->cinfo, rows, count);
        if (got == 0) return false;
        // Fix the rows up while they are still in cache.
        for (JDIMENSION i = 0; i < got; ++i) {
            uint32_t *row = band + size_t{i} * width;
            if (cmyk)
                CmykRowToRgb(row, width, inverted);
            else if (!d->sink->IgnoresTopBytes())
                ClearTopBytes(row, width);
        }
        if (!d->sink->Filled(first, got)) return false;
    }
    // No jpeg_finish_decompress: every pixel is in, and what follows the
    // last scan (EOI, trailing junk, or nothing) does not change them.
    return true;
}

}  // namespace

bool DecodeJpegRows(InputFile &file, JpegMetadata *keep, RowSink &sink) {
    Decode *d = ThreadOwned<Decode>();
    if (d == nullptr) return false;
    d->file = &file;
    d->keep = keep;
    d->sink = &sink;
    d->tooLarge = false;
    d->cinfo.err = InstallErrorTrap(d->trap);
    const bool ok = Run(d);
    d->sink = nullptr;
    if (!ok) {
        // A sink that stopped the decode (a write that failed) has given its
        // own reason already.
        if (d->tooLarge)
            Fail(ErrorKind::Unreadable, TooLargeText(d->cinfo.image_width, d->cinfo.image_height));
        else if (d->trap.message[0] != '\0')
            Fail(ErrorKind::Unreadable, std::string("the JPEG data is damaged or unsupported: ") + d->trap.message);
        else
            Fail(ErrorKind::Unreadable, "the JPEG data is damaged or unsupported");
        d->Destroy();
        if (keep != nullptr) *keep = JpegMetadata{};
        return false;
    }
    // Ready for the next file.
    jpeg_abort_decompress(&d->cinfo);
    return true;
}

namespace {

// The whole picture in one block: the bands are its own rows.
class WholePicture final : public RowSink {
public:
    explicit WholePicture(BlockPool *pool) : pool_(pool) {}
    bool Start(uint32_t width, uint32_t height) override {
        bitmap = AllocateBitmap(width, height, pool_);
        if (!bitmap) Fail(ErrorKind::OutOfMemory, "not enough memory for the picture");
        return static_cast<bool>(bitmap);
    }
    uint32_t *Band(uint32_t first, uint32_t) override { return RowOf(*bitmap, first); }
    bool Filled(uint32_t, uint32_t) override { return true; }

    BitmapBlock bitmap;

private:
    BlockPool *pool_;
};

}  // namespace

BitmapBlock DecodeJpeg(InputFile &file, JpegMetadata *keep, BlockPool *pool) {
    WholePicture whole(pool);
    if (!DecodeJpegRows(file, keep, whole)) return nullptr;
    return std::move(whole.bitmap);
}

}  // namespace nviewlib
