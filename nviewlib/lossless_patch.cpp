#include "nviewlib/lossless_patch.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "nviewlib/bitmap_block.h"
#include "nviewlib/huffman_coverage.h"
#include "nviewlib/input_file.h"
#include "nviewlib/jpeg_errors.h"
#include "nviewlib/jpeg_header.h"
#include "nviewlib/jpeg_layout.h"
#include "nviewlib/last_error.h"
#include "nviewlib/picture_limits.h"
#include "nviewlib/replacement_file.h"

namespace nviewlib {

namespace {

// The lossless patch holds the whole file's coefficients (two bytes for each
// of 64 per block), the old file and the new one in memory. Several workers
// may patch at once, so what they hold together is capped: a patch waits
// until its share is free, and a file that alone needs more than the cap is
// not patched this way (the caller then streams it through the re-encode,
// which holds a few rows). One gigabyte keeps a whole run of the applier well
// under one and a half.
constexpr int64_t kLosslessMemoryCap = int64_t{1} << 30;

class MemoryCap {
public:
    // False at once when bytes exceed the whole cap; otherwise waits for them.
    bool Reserve(int64_t bytes) {
        if (bytes > kLosslessMemoryCap) return false;
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [&] { return free_ >= bytes; });
        free_ -= bytes;
        return true;
    }
    void Release(int64_t bytes) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            free_ += bytes;
        }
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    int64_t free_ = kLosslessMemoryCap;
};

MemoryCap &LosslessMemory() {
    static MemoryCap cap;
    return cap;
}

// A share of the cap, given back when the patch ends however it ends.
class Reservation {
public:
    Reservation() = default;
    Reservation(const Reservation &) = delete;
    Reservation &operator=(const Reservation &) = delete;
    ~Reservation() {
        if (bytes_ > 0) LosslessMemory().Release(bytes_);
    }
    bool Take(int64_t bytes) {
        if (!LosslessMemory().Reserve(bytes)) return false;
        bytes_ = bytes;
        return true;
    }

private:
    int64_t bytes_ = 0;
};

// What the header of a file promises about its size, read before anything
// is allocated by it.
struct HeaderFacts {
    int64_t width = 0, height = 0;
    int64_t coefficientBytes = 0;  // the whole-file coefficient arrays libjpeg will make
    bool usable = true;            // greyscale or YCbCr, Huffman-coded
};

bool TakeHeaderFacts(const jpeg_decompress_struct &header, void *context) {
    auto &facts = *static_cast<HeaderFacts *>(context);
    facts.width = header.image_width;
    facts.height = header.image_height;
    facts.usable = (header.jpeg_color_space == JCS_GRAYSCALE || header.jpeg_color_space == JCS_YCbCr) &&
                   !header.arith_code;
    // jpeg_read_header has laid out the components: their blocks, padded to
    // whole MCUs as the coefficient arrays are.
    int64_t bytes = 0;
    for (int c = 0; c < header.num_components; ++c) {
        const jpeg_component_info &comp = header.comp_info[c];
        const int64_t h = comp.h_samp_factor, v = comp.v_samp_factor;
        const int64_t columns = (int64_t{comp.width_in_blocks} + h - 1) / h * h;
        const int64_t rows = (int64_t{comp.height_in_blocks} + v - 1) / v * v;
        bytes += columns * rows * static_cast<int64_t>(sizeof(JBLOCK));
    }
    facts.coefficientBytes = bytes;
    return true;
}

// Memory that libjpeg's jpeg_mem_dest allocated with malloc.
struct MallocBuffer {
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ~MallocBuffer() { std::free(data); }
};

// Every libjpeg object of one patch, kept outside the frame that holds the
// setjmp so that a longjmp skips no destructor.
struct Patch {
    std::vector<uint8_t> old;
    // The old file's segments and trailer, which the new file carries.
    JpegMetadata metadata;
    // The pixels of the box being replaced: decoded from the old file, with
    // every patch that reaches into it pasted in order.
    BitmapBlock frame;
    std::vector<uint8_t> row;

    jpeg_decompress_struct boxPixels{};
    JpegErrorTrap boxPixelsTrap{};
    bool boxPixelsCreated = false;

    jpeg_decompress_struct src{};
    JpegErrorTrap srcTrap{};
    bool srcCreated = false;
    jvirt_barray_ptr *coefficients = nullptr;

    jpeg_compress_struct surroundings{};
    JpegErrorTrap surroundingsTrap{};
    bool surroundingsCreated = false;
    MallocBuffer surroundingsBytes;

    jpeg_compress_struct boxOut{};
    JpegErrorTrap boxOutTrap{};
    bool boxOutCreated = false;
    MallocBuffer boxBytes;

    jpeg_decompress_struct boxIn{};
    JpegErrorTrap boxInTrap{};
    bool boxInCreated = false;

    // The MCU-aligned boxes re-encoded so far.
    std::vector<PixelBox> boxes;

    jpeg_compress_struct dst{};
    JpegErrorTrap dstTrap{};
    bool dstCreated = false;
    MallocBuffer result;

    ~Patch() {
        if (boxPixelsCreated) jpeg_destroy_decompress(&boxPixels);
        if (dstCreated) jpeg_destroy_compress(&dst);
        if (boxInCreated) jpeg_destroy_decompress(&boxIn);
        if (boxOutCreated) jpeg_destroy_compress(&boxOut);
        if (surroundingsCreated) jpeg_destroy_compress(&surroundings);
        if (srcCreated) jpeg_destroy_decompress(&src);
    }
};

// Reads the old file's header and coefficients. False when it does not read
// so or is of a kind this path does not handle.
bool ReadOld(Patch &p) {
    if (setjmp(p.srcTrap.jump)) return false;
    p.src.err = InstallErrorTrap(p.srcTrap);
    p.srcCreated = true;
    jpeg_create_decompress(&p.src);
    // The cap again, in libjpeg's own terms: it then refuses rather than
    // allocating more, whatever the header said before.
    p.src.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(kLosslessMemoryCap, LONG_MAX));
    jpeg_mem_src(&p.src, p.old.data(), static_cast<unsigned long>(p.old.size()));
    jpeg_read_header(&p.src, TRUE);
    if (p.src.jpeg_color_space != JCS_GRAYSCALE && p.src.jpeg_color_space != JCS_YCbCr) return false;
    if (p.src.arith_code) return false;
    if (!PictureSizeAllowed(p.src.image_width, p.src.image_height)) return false;
    p.coefficients = jpeg_read_coefficients(&p.src);
    return p.coefficients != nullptr;
}

// The box's pixels are made from the coefficients already read, not by
// decoding the file a second time (skipping the rows above a box still costs
// the entropy decoding of all of them): the box's blocks and one MCU of
// neighbours on each side that the picture has go into a small JPEG of their
// own, which is decoded like the whole file would be. Every block's inverse
// transform is the same, and chroma upsampling reaches at most one sample
// across a block edge, so the box comes out as a decode of the whole file
// gives it.
bool EncodeSurroundings(Patch &p, int left, int top, int right, int bottom) {
    if (setjmp(p.srcTrap.jump)) return false;
    if (setjmp(p.surroundingsTrap.jump)) return false;
    if (!p.surroundingsCreated) {
        p.surroundings.err = InstallErrorTrap(p.surroundingsTrap);
        p.surroundingsCreated = true;
        jpeg_create_compress(&p.surroundings);
    }
    std::free(p.surroundingsBytes.data);
    p.surroundingsBytes.data = nullptr;
    p.surroundingsBytes.size = 0;
    jpeg_mem_dest(&p.surroundings, &p.surroundingsBytes.data, &p.surroundingsBytes.size);
    jpeg_copy_critical_parameters(&p.src, &p.surroundings);
    p.surroundings.image_width = static_cast<JDIMENSION>(right - left);
    p.surroundings.image_height = static_cast<JDIMENSION>(bottom - top);
    const int mcuW = p.src.max_h_samp_factor * DCTSIZE, mcuH = p.src.max_v_samp_factor * DCTSIZE;
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    JDIMENSION columns[MAX_COMPONENTS] = {}, rows[MAX_COMPONENTS] = {};
    for (int c = 0; c < p.src.num_components; ++c) {
        const jpeg_component_info &from = p.src.comp_info[c];
        // Whole MCUs, as the old file's arrays hold them.
        columns[c] = static_cast<JDIMENSION>((right - left + mcuW - 1) / mcuW * from.h_samp_factor);
        rows[c] = static_cast<JDIMENSION>((bottom - top + mcuH - 1) / mcuH * from.v_samp_factor);
        arrays[c] = (*p.surroundings.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&p.surroundings),
                                                               JPOOL_IMAGE, TRUE, columns[c], rows[c],
                                                               static_cast<JDIMENSION>(from.v_samp_factor));
    }
    (*p.surroundings.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&p.surroundings));
    for (int c = 0; c < p.src.num_components; ++c) {
        const jpeg_component_info &from = p.src.comp_info[c];
        const JDIMENSION bx = static_cast<JDIMENSION>(left / mcuW * from.h_samp_factor);
        const JDIMENSION by = static_cast<JDIMENSION>(top / mcuH * from.v_samp_factor);
        for (JDIMENSION r = 0; r < rows[c]; ++r) {
            JBLOCKARRAY fromRow = (*p.src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&p.src),
                                                                   p.coefficients[c], by + r, 1, FALSE);
            JBLOCKARRAY toRow = (*p.surroundings.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&p.surroundings), arrays[c], r, 1, TRUE);
            std::memcpy(toRow[0], fromRow[0] + bx, columns[c] * sizeof(JBLOCK));
        }
    }
    jpeg_write_coefficients(&p.surroundings, arrays);
    jpeg_finish_compress(&p.surroundings);
    return true;
}

// Decodes the small JPEG of EncodeSurroundings, keeping w columns from
// column skip of rows first .. first + h - 1 in the frame.
bool DecodeSurroundings(Patch &p, int skip, int first, int w, int h) {
    if (setjmp(p.boxPixelsTrap.jump)) return false;
    if (!p.boxPixelsCreated) {
        p.boxPixels.err = InstallErrorTrap(p.boxPixelsTrap);
        p.boxPixelsCreated = true;
        jpeg_create_decompress(&p.boxPixels);
    }
    jpeg_mem_src(&p.boxPixels, p.surroundingsBytes.data, p.surroundingsBytes.size);
    jpeg_read_header(&p.boxPixels, TRUE);
    p.boxPixels.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&p.boxPixels);
    if (p.boxPixels.output_width < static_cast<JDIMENSION>(skip + w) ||
        p.boxPixels.output_height < static_cast<JDIMENSION>(first + h))
        return false;
    p.row.resize(static_cast<size_t>(p.boxPixels.output_width) * 4);
    while (p.boxPixels.output_scanline < static_cast<JDIMENSION>(first + h)) {
        const int y = static_cast<int>(p.boxPixels.output_scanline) - first;
        JSAMPROW rows[1] = {p.row.data()};
        if (jpeg_read_scanlines(&p.boxPixels, rows, 1) != 1) return false;
        if (y >= 0)
            std::memcpy(RowOf(*p.frame, y), p.row.data() + static_cast<size_t>(skip) * 4, static_cast<size_t>(w) * 4);
    }
    jpeg_abort_decompress(&p.boxPixels);
    return true;
}

// Decodes the box (x0, y0, w, h), whose corner lies on MCU boundaries, into
// the frame.
bool DecodeBox(Patch &p, int x0, int y0, int w, int h) {
    const int mcuW = p.src.max_h_samp_factor * DCTSIZE, mcuH = p.src.max_v_samp_factor * DCTSIZE;
    const int width = static_cast<int>(p.src.image_width), height = static_cast<int>(p.src.image_height);
    const int left = std::max(0, x0 - mcuW), top = std::max(0, y0 - mcuH);
    const int right = std::min(width, x0 + w + mcuW), bottom = std::min(height, y0 + h + mcuH);
    return EncodeSurroundings(p, left, top, right, bottom) && DecodeSurroundings(p, x0 - left, y0 - top, w, h);
}

// Encodes the box (x0, y0, w, h) of the frame with the old file's colour
// space, sampling and quantisation tables, then reads its coefficients back
// and puts them over the old file's blocks there.
bool ReplaceBox(Patch &p, int x0, int y0, int w, int h) {
    // The old file's object is used here too: its errors must land here.
    if (setjmp(p.srcTrap.jump)) return false;
    if (setjmp(p.boxOutTrap.jump)) return false;
    if (!p.boxOutCreated) {
        p.boxOut.err = InstallErrorTrap(p.boxOutTrap);
        p.boxOutCreated = true;
        jpeg_create_compress(&p.boxOut);
    }
    std::free(p.boxBytes.data);
    p.boxBytes.data = nullptr;
    p.boxBytes.size = 0;
    jpeg_mem_dest(&p.boxOut, &p.boxBytes.data, &p.boxBytes.size);
    p.boxOut.image_width = static_cast<JDIMENSION>(w);
    p.boxOut.image_height = static_cast<JDIMENSION>(h);
    p.boxOut.input_components = 4;
    p.boxOut.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&p.boxOut);
    jpeg_set_colorspace(&p.boxOut, p.src.jpeg_color_space);
    for (int q = 0; q < NUM_QUANT_TBLS; ++q) {
        if (p.src.quant_tbl_ptrs[q] == nullptr) continue;
        if (p.boxOut.quant_tbl_ptrs[q] == nullptr)
            p.boxOut.quant_tbl_ptrs[q] = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&p.boxOut));
        std::memcpy(p.boxOut.quant_tbl_ptrs[q]->quantval, p.src.quant_tbl_ptrs[q]->quantval,
                    sizeof p.src.quant_tbl_ptrs[q]->quantval);
    }
    for (int c = 0; c < p.src.num_components; ++c) {
        p.boxOut.comp_info[c].h_samp_factor = p.src.comp_info[c].h_samp_factor;
        p.boxOut.comp_info[c].v_samp_factor = p.src.comp_info[c].v_samp_factor;
        p.boxOut.comp_info[c].quant_tbl_no = p.src.comp_info[c].quant_tbl_no;
    }
    p.boxOut.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&p.boxOut, TRUE);
    while (p.boxOut.next_scanline < p.boxOut.image_height) {
        uint32_t *row = RowOf(*p.frame, static_cast<int>(p.boxOut.next_scanline));
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        jpeg_write_scanlines(&p.boxOut, rows, 1);
    }
    jpeg_finish_compress(&p.boxOut);

    if (setjmp(p.boxInTrap.jump)) return false;
    if (!p.boxInCreated) {
        p.boxIn.err = InstallErrorTrap(p.boxInTrap);
        p.boxInCreated = true;
        jpeg_create_decompress(&p.boxIn);
    }
    jpeg_mem_src(&p.boxIn, p.boxBytes.data, p.boxBytes.size);
    jpeg_read_header(&p.boxIn, TRUE);
    jvirt_barray_ptr *box = jpeg_read_coefficients(&p.boxIn);
    const int mcuW = p.src.max_h_samp_factor * DCTSIZE, mcuH = p.src.max_v_samp_factor * DCTSIZE;
    for (int c = 0; c < p.src.num_components; ++c) {
        const jpeg_component_info &to = p.src.comp_info[c];
        const jpeg_component_info &from = p.boxIn.comp_info[c];
        const JDIMENSION bx = static_cast<JDIMENSION>(x0 / mcuW * to.h_samp_factor);
        const JDIMENSION by = static_cast<JDIMENSION>(y0 / mcuH * to.v_samp_factor);
        const JDIMENSION columns = std::min(from.width_in_blocks, to.width_in_blocks - bx);
        const JDIMENSION rows = std::min(from.height_in_blocks, to.height_in_blocks - by);
        for (JDIMENSION r = 0; r < rows; ++r) {
            JBLOCKARRAY fromRow = (*p.boxIn.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&p.boxIn),
                                                                      box[c], r, 1, FALSE);
            JBLOCKARRAY toRow = (*p.src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&p.src),
                                                                  p.coefficients[c], by + r, 1, TRUE);
            std::memcpy(toRow[0] + bx, fromRow[0], columns * sizeof(JBLOCK));
        }
    }
    jpeg_abort_decompress(&p.boxIn);
    return true;
}

bool SameTable(const JHUFF_TBL *a, const JHUFF_TBL *b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::memcmp(a->bits, b->bits, sizeof a->bits) == 0 && std::memcmp(a->huffval, b->huffval, sizeof a->huffval) == 0;
}

void CopyTable(jpeg_compress_struct &dst, const JHUFF_TBL &from, JHUFF_TBL *&to) {
    if (to == nullptr) to = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&dst));
    std::memcpy(to->bits, from.bits, sizeof to->bits);
    std::memcpy(to->huffval, from.huffval, sizeof to->huffval);
    to->sent_table = FALSE;
}

bool WriteNew(Patch &p) {
    if (setjmp(p.srcTrap.jump)) return false;
    if (setjmp(p.dstTrap.jump)) return false;
    p.dst.err = InstallErrorTrap(p.dstTrap);
    p.dstCreated = true;
    jpeg_create_compress(&p.dst);
    // Room for about the old file's size from the start: libjpeg grows a
    // buffer of its own by doubling and copying.
    const size_t room = p.old.size() + p.old.size() / 8 + 4096;
    p.result.data = static_cast<unsigned char *>(std::malloc(room));
    p.result.size = p.result.data != nullptr ? room : 0;
    jpeg_mem_dest(&p.dst, &p.result.data, &p.result.size);
    jpeg_copy_critical_parameters(&p.src, &p.dst);
    if (OldTablesCodeEverything(p.src, p.coefficients, p.boxes)) {
        // The file keeps its own coding: each component its old tables.
        for (int c = 0; c < p.src.num_components; ++c) {
            const int dc = p.src.comp_info[c].dc_tbl_no, ac = p.src.comp_info[c].ac_tbl_no;
            CopyTable(p.dst, *p.src.dc_huff_tbl_ptrs[dc], p.dst.dc_huff_tbl_ptrs[dc]);
            CopyTable(p.dst, *p.src.ac_huff_tbl_ptrs[ac], p.dst.ac_huff_tbl_ptrs[ac]);
            p.dst.comp_info[c].dc_tbl_no = dc;
            p.dst.comp_info[c].ac_tbl_no = ac;
        }
        p.dst.optimize_coding = FALSE;
    } else {
        // jpeg_copy_critical_parameters put in the standard tables, which
        // code every symbol. Where the old file used others, tables are made
        // for the new file instead, so that it stays about its old size.
        bool standard = true;
        for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
            if (p.src.dc_huff_tbl_ptrs[t] != nullptr &&
                !SameTable(p.src.dc_huff_tbl_ptrs[t], p.dst.dc_huff_tbl_ptrs[t]))
                standard = false;
            if (p.src.ac_huff_tbl_ptrs[t] != nullptr &&
                !SameTable(p.src.ac_huff_tbl_ptrs[t], p.dst.ac_huff_tbl_ptrs[t]))
                standard = false;
        }
        p.dst.optimize_coding = standard ? FALSE : TRUE;
    }
    if (p.src.progressive_mode) jpeg_simple_progression(&p.dst);
    p.dst.restart_interval = p.src.restart_interval;
    // Copying the critical parameters turns libjpeg's JFIF writer on: the
    // file gets exactly its own segments instead, in their order, right
    // after SOI (where PayloadOffsetInNewFile expects them).
    p.dst.write_JFIF_header = FALSE;
    p.dst.write_Adobe_marker = FALSE;
    jpeg_write_coefficients(&p.dst, p.coefficients);
    for (const JpegSegment &segment : p.metadata.segments)
        jpeg_write_marker(&p.dst, segment.marker, segment.data.data(), static_cast<unsigned>(segment.data.size()));
    jpeg_finish_compress(&p.dst);
    return true;
}

}  // namespace

bool JpegPictureSize(const char *path, int32_t &width, int32_t &height) {
    struct Size {
        int32_t width = 0, height = 0;
    } size;
    const HeaderLook take = [](const jpeg_decompress_struct &header, void *context) {
        auto &s = *static_cast<Size *>(context);
        s.width = static_cast<int32_t>(header.image_width);
        s.height = static_cast<int32_t>(header.image_height);
        return s.width > 0 && s.height > 0;
    };
    if (!LookAtJpegHeader(path, take, &size)) return false;
    width = size.width;
    height = size.height;
    return true;
}

PatchOutcome PatchLossless(const char *path, const BlockPatch *patches, size_t count, PatchFlush flush) {
    if (path == nullptr || (patches == nullptr && count > 0)) {
        Fail(ErrorKind::BadArgument, "no file name or no blocks were given");
        return PatchOutcome::NotApplicable;
    }
    for (size_t i = 0; i < count; ++i)
        if (patches[i].block == nullptr || patches[i].block->width <= 0 || patches[i].block->height <= 0) {
            Fail(ErrorKind::BadArgument, "a block to put in is missing or empty");
            return PatchOutcome::NotApplicable;
        }
    // The header first: a file over the library's limits, or one whose
    // coefficients would not fit the cap, is refused before its size
    // decides any allocation.
    HeaderFacts facts;
    if (!LookAtJpegHeader(path, TakeHeaderFacts, &facts)) {
        // Another format under a JPEG's name, or a header the decoder may
        // still judge: the re-encode says which.
        Fail(ErrorKind::Unsupported, "the file has no JPEG header that can be patched losslessly");
        return PatchOutcome::NotApplicable;
    }
    if (!PictureSizeAllowed(facts.width, facts.height)) {
        Fail(ErrorKind::Unreadable, TooLargeText(facts.width, facts.height));
        return PatchOutcome::Failed;
    }
    if (!facts.usable) {
        Fail(ErrorKind::Unsupported, "only Huffman-coded greyscale and YCbCr JPEG files can be patched losslessly");
        return PatchOutcome::NotApplicable;
    }
    auto p = std::unique_ptr<Patch>(new (std::nothrow) Patch());
    if (!p) {
        Fail(ErrorKind::OutOfMemory, "not enough memory");
        return PatchOutcome::Failed;
    }
    Reservation reservation;
    {
        InputFile file;
        if (!file.Open(path) || file.Size() <= 0) {
            Fail(ErrorKind::Unreadable, "the file cannot be opened (it is missing, not a regular file, or not readable)");
            return PatchOutcome::Failed;
        }
        // The coefficients, the old file, the new one (about its size) and
        // the old trailer's copy.
        const int64_t needed = facts.coefficientBytes + file.Size() * 3 + (int64_t{16} << 20);
        if (!reservation.Take(needed)) {
            Fail(ErrorKind::Unsupported, "the picture is too large to be patched losslessly in memory");
            return PatchOutcome::NotApplicable;
        }
        try {
            p->old.resize(static_cast<size_t>(file.Size()));
        } catch (const std::bad_alloc &) {
            Fail(ErrorKind::OutOfMemory, "not enough memory for the file");
            return PatchOutcome::Failed;
        }
        if (file.ReadAt(0, p->old.data(), p->old.size()) != p->old.size()) {
            Fail(ErrorKind::Unreadable, "the file cannot be read");
            return PatchOutcome::Failed;
        }
    }
    if (!ReadJpegMetadata(p->old.data(), p->old.size(), p->metadata)) {
        Fail(ErrorKind::Unreadable, "the file's JPEG segments are damaged");
        return PatchOutcome::Failed;
    }
    if (!ReadOld(*p)) {
        Fail(ErrorKind::Unsupported, std::string("the file cannot be read as coefficients: ") + p->srcTrap.message);
        return PatchOutcome::NotApplicable;
    }
    const int width = static_cast<int>(p->src.image_width), height = static_cast<int>(p->src.image_height);
    const int mcuW = p->src.max_h_samp_factor * DCTSIZE, mcuH = p->src.max_v_samp_factor * DCTSIZE;
    for (size_t i = 0; i < count; ++i) {
        const int64_t left = std::max<int64_t>(patches[i].x, 0), top = std::max<int64_t>(patches[i].y, 0);
        const int64_t right = std::min<int64_t>(int64_t{patches[i].x} + patches[i].block->width, width);
        const int64_t bottom = std::min<int64_t>(int64_t{patches[i].y} + patches[i].block->height, height);
        if (left >= right || top >= bottom) continue;
        const int x0 = static_cast<int>(left / mcuW * mcuW), y0 = static_cast<int>(top / mcuH * mcuH);
        const int x1 = static_cast<int>(std::min<int64_t>((right + mcuW - 1) / mcuW * mcuW, width));
        const int y1 = static_cast<int>(std::min<int64_t>((bottom + mcuH - 1) / mcuH * mcuH, height));
        // Grows only: the box frames of one file are small and taken in turn.
        if (!p->frame || CapacityOf(p->frame) < static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0)) {
            p->frame = AllocateBitmap(x1 - x0, y1 - y0);
            if (!p->frame) {
                Fail(ErrorKind::OutOfMemory, "not enough memory");
                return PatchOutcome::Failed;
            }
        }
        p->frame->width = x1 - x0;
        p->frame->height = y1 - y0;
        if (!DecodeBox(*p, x0, y0, x1 - x0, y1 - y0)) {
            Fail(ErrorKind::Unsupported, "the blocks around a rectangle cannot be decoded");
            return PatchOutcome::NotApplicable;
        }
        // Every patch in order, so that where two overlap the later one shows,
        // whichever box is being made.
        for (size_t j = 0; j < count; ++j) PasteInto(*p->frame, x0, y0, patches[j]);
        if (!ReplaceBox(*p, x0, y0, x1 - x0, y1 - y0)) {
            Fail(ErrorKind::Unsupported, "a rectangle cannot be coded in the file's own terms");
            return PatchOutcome::NotApplicable;
        }
        p->boxes.push_back({x0, y0, x1, y1});
    }
    if (!WriteNew(*p)) {
        Fail(ErrorKind::Unsupported, std::string("the patched file cannot be coded: ") + p->dstTrap.message);
        return PatchOutcome::NotApplicable;
    }
    // The pictures after the main one keep their place behind it; the MPF
    // index follows them where the main picture's length changed.
    size_t index = 0;
    std::vector<uint8_t> payload;
    if (CorrectedMpfIndex(p->metadata, static_cast<int64_t>(p->result.size), index, payload)) {
        const int64_t at = PayloadOffsetInNewFile(p->metadata, index);
        if (at < 4 || static_cast<uint64_t>(at) + payload.size() > p->result.size || p->result.data[at - 4] != 0xFF ||
            p->result.data[at - 3] != JPEG_APP0 + 2 || std::memcmp(p->result.data + at, "MPF", 4) != 0) {
            Fail(ErrorKind::Unsupported, "the new file's segments are not where they were written");
            return PatchOutcome::NotApplicable;
        }
        std::memcpy(p->result.data + at, payload.data(), payload.size());
    }

    ReplacementFile out;
    const auto when = flush == PatchFlush::Now ? ReplacementFile::Flush::Now : ReplacementFile::Flush::ByCaller;
    const std::vector<uint8_t> &trailer = p->metadata.trailer;
    if (!out.Create(path) || !out.Write(p->result.data, p->result.size) ||
        (!trailer.empty() && !out.Write(trailer.data(), trailer.size())) || !out.Commit(when))
        return PatchOutcome::Failed;
    return PatchOutcome::Patched;
}

}  // namespace nviewlib
