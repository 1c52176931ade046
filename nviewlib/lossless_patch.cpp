#include "nviewlib/lossless_patch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "nviewlib/bitmap_block.h"
#include "nviewlib/input_file.h"
#include "nviewlib/jpeg_errors.h"
#include "nviewlib/replacement_file.h"

namespace nviewlib {

namespace {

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

    jpeg_compress_struct boxOut{};
    JpegErrorTrap boxOutTrap{};
    bool boxOutCreated = false;
    MallocBuffer boxBytes;

    jpeg_decompress_struct boxIn{};
    JpegErrorTrap boxInTrap{};
    bool boxInCreated = false;

    jpeg_compress_struct dst{};
    JpegErrorTrap dstTrap{};
    bool dstCreated = false;
    MallocBuffer result;

    ~Patch() {
        if (boxPixelsCreated) jpeg_destroy_decompress(&boxPixels);
        if (dstCreated) jpeg_destroy_compress(&dst);
        if (boxInCreated) jpeg_destroy_decompress(&boxIn);
        if (boxOutCreated) jpeg_destroy_compress(&boxOut);
        if (srcCreated) jpeg_destroy_decompress(&src);
    }
};

bool IsMarker(const jpeg_saved_marker_ptr m, int code, const char *tag, size_t length) {
    return m->marker == code && m->data_length >= length && std::memcmp(m->data, tag, length) == 0;
}

// Reads the old file's header and coefficients. False when it does not read
// so or is of a kind this path does not handle.
bool ReadOld(Patch &p) {
    if (setjmp(p.srcTrap.jump)) return false;
    p.src.err = InstallErrorTrap(p.srcTrap);
    p.srcCreated = true;
    jpeg_create_decompress(&p.src);
    jpeg_mem_src(&p.src, p.old.data(), static_cast<unsigned long>(p.old.size()));
    jpeg_save_markers(&p.src, JPEG_COM, 0xFFFF);
    for (int n = 0; n < 16; ++n) jpeg_save_markers(&p.src, JPEG_APP0 + n, 0xFFFF);
    jpeg_read_header(&p.src, TRUE);
    if (p.src.jpeg_color_space != JCS_GRAYSCALE && p.src.jpeg_color_space != JCS_YCbCr) return false;
    if (p.src.arith_code) return false;
    p.coefficients = jpeg_read_coefficients(&p.src);
    return p.coefficients != nullptr;
}

// Decodes only the box (x0, y0, w, h) of the old file into the frame: rows
// above it are skipped and columns outside it cropped, so the pixels the box
// does not need are never made.
bool DecodeBox(Patch &p, int x0, int y0, int w, int h) {
    if (setjmp(p.boxPixelsTrap.jump)) return false;
    if (!p.boxPixelsCreated) {
        p.boxPixels.err = InstallErrorTrap(p.boxPixelsTrap);
        p.boxPixelsCreated = true;
        jpeg_create_decompress(&p.boxPixels);
    }
    jpeg_mem_src(&p.boxPixels, p.old.data(), static_cast<unsigned long>(p.old.size()));
    jpeg_read_header(&p.boxPixels, TRUE);
    p.boxPixels.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&p.boxPixels);
    JDIMENSION left = static_cast<JDIMENSION>(x0), width = static_cast<JDIMENSION>(w);
    jpeg_crop_scanline(&p.boxPixels, &left, &width);
    // The crop starts on an iMCU boundary at or before x0.
    if (left > static_cast<JDIMENSION>(x0) || left + width < static_cast<JDIMENSION>(x0 + w)) return false;
    if (y0 > 0 && jpeg_skip_scanlines(&p.boxPixels, static_cast<JDIMENSION>(y0)) != static_cast<JDIMENSION>(y0))
        return false;
    p.row.resize(static_cast<size_t>(p.boxPixels.output_width) * 4);
    for (int y = 0; y < h; ++y) {
        JSAMPROW rows[1] = {p.row.data()};
        if (jpeg_read_scanlines(&p.boxPixels, rows, 1) != 1) return false;
        std::memcpy(RowOf(*p.frame, y), p.row.data() + (static_cast<size_t>(x0) - left) * 4,
                    static_cast<size_t>(w) * 4);
    }
    jpeg_abort_decompress(&p.boxPixels);
    return true;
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

bool WriteNew(Patch &p) {
    if (setjmp(p.srcTrap.jump)) return false;
    if (setjmp(p.dstTrap.jump)) return false;
    p.dst.err = InstallErrorTrap(p.dstTrap);
    p.dstCreated = true;
    jpeg_create_compress(&p.dst);
    jpeg_mem_dest(&p.dst, &p.result.data, &p.result.size);
    jpeg_copy_critical_parameters(&p.src, &p.dst);
    // jpeg_copy_critical_parameters puts in the standard tables. Where the
    // old file used others, tables are made for the new file instead: the
    // old ones may lack codes the new blocks need.
    bool standard = true;
    for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
        if (p.src.dc_huff_tbl_ptrs[t] != nullptr && !SameTable(p.src.dc_huff_tbl_ptrs[t], p.dst.dc_huff_tbl_ptrs[t]))
            standard = false;
        if (p.src.ac_huff_tbl_ptrs[t] != nullptr && !SameTable(p.src.ac_huff_tbl_ptrs[t], p.dst.ac_huff_tbl_ptrs[t]))
            standard = false;
    }
    p.dst.optimize_coding = standard ? FALSE : TRUE;
    if (p.src.progressive_mode) jpeg_simple_progression(&p.dst);
    p.dst.restart_interval = p.src.restart_interval;
    jpeg_write_coefficients(&p.dst, p.coefficients);
    for (jpeg_saved_marker_ptr m = p.src.marker_list; m != nullptr; m = m->next) {
        // libjpeg writes these two itself.
        if (p.dst.write_JFIF_header && IsMarker(m, JPEG_APP0, "JFIF\0", 5)) continue;
        if (p.dst.write_Adobe_marker && IsMarker(m, JPEG_APP0 + 14, "Adobe", 5)) continue;
        jpeg_write_marker(&p.dst, m->marker, m->data, m->data_length);
    }
    jpeg_finish_compress(&p.dst);
    return true;
}

// Pastes the part of the patch that falls into the box whose top-left
// corner in the picture is (left, top) and whose pixels the frame holds.
void Paste(NvBitmap &frame, int left, int top, const BlockPatch &patch) {
    const NvBitmap &block = *patch.block;
    const int64_t px = int64_t{patch.x} - left, py = int64_t{patch.y} - top;  // patch corner in the box
    const int64_t x0 = std::max<int64_t>(px, 0), y0 = std::max<int64_t>(py, 0);
    const int64_t x1 = std::min<int64_t>(px + block.width, frame.width);
    const int64_t y1 = std::min<int64_t>(py + block.height, frame.height);
    for (int64_t y = y0; y < y1; ++y)
        if (x0 < x1)
            std::memcpy(RowOf(frame, y) + x0, RowOf(block, y - py) + (x0 - px),
                        static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
}

}  // namespace

bool JpegPictureSize(const char *path, int32_t &width, int32_t &height) {
    std::vector<uint8_t> bytes;
    {
        InputFile file;
        if (path == nullptr || !file.Open(path) || file.Size() <= 0) return false;
        bytes.resize(static_cast<size_t>(file.Size()));
        if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return false;
    }
    auto p = std::unique_ptr<Patch>(new (std::nothrow) Patch());
    if (!p) return false;
    if (setjmp(p->srcTrap.jump)) return false;
    p->src.err = InstallErrorTrap(p->srcTrap);
    p->srcCreated = true;
    jpeg_create_decompress(&p->src);
    jpeg_mem_src(&p->src, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&p->src, TRUE);
    width = static_cast<int32_t>(p->src.image_width);
    height = static_cast<int32_t>(p->src.image_height);
    return width > 0 && height > 0;
}

PatchOutcome PatchLossless(const char *path, const BlockPatch *patches, size_t count) {
    if (path == nullptr || (patches == nullptr && count > 0)) return PatchOutcome::NotApplicable;
    auto p = std::unique_ptr<Patch>(new (std::nothrow) Patch());
    if (!p) return PatchOutcome::Failed;
    {
        InputFile file;
        if (!file.Open(path) || file.Size() <= 0) return PatchOutcome::NotApplicable;
        p->old.resize(static_cast<size_t>(file.Size()));
        if (file.ReadAt(0, p->old.data(), p->old.size()) != p->old.size()) return PatchOutcome::NotApplicable;
    }
    if (!ReadOld(*p)) return PatchOutcome::NotApplicable;
    const int width = static_cast<int>(p->src.image_width), height = static_cast<int>(p->src.image_height);
    for (size_t i = 0; i < count; ++i)
        if (patches[i].block == nullptr || patches[i].block->width <= 0 || patches[i].block->height <= 0)
            return PatchOutcome::NotApplicable;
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
            if (!p->frame) return PatchOutcome::Failed;
        }
        p->frame->width = x1 - x0;
        p->frame->height = y1 - y0;
        if (!DecodeBox(*p, x0, y0, x1 - x0, y1 - y0)) return PatchOutcome::NotApplicable;
        // Every patch in order, so that where two overlap the later one shows,
        // whichever box is being made.
        for (size_t j = 0; j < count; ++j) Paste(*p->frame, x0, y0, patches[j]);
        if (!ReplaceBox(*p, x0, y0, x1 - x0, y1 - y0)) return PatchOutcome::NotApplicable;
    }
    if (!WriteNew(*p)) return PatchOutcome::NotApplicable;

    ReplacementFile out;
    if (!out.Create(path) || !out.Write(p->result.data, p->result.size) || !out.Commit()) return PatchOutcome::Failed;
    return PatchOutcome::Patched;
}

}  // namespace nviewlib
