/*
 * Predicts how a picture would look after a JPEG save that copies another file's settings.
 * TakeLayout, called back by LookAtJpegHeader, copies the reference file's quantisation tables and
 * each component's sampling factors and table number into a SaveLayout. RunEncode compresses the
 * picture into memory with that layout, and RunDecode decompresses those bytes into a new bitmap.
 * ResaveLike runs them in that order and clears each pixel's top byte. A libjpeg error jumps back
 * to the setjmp in the running function, which returns false; the caller destroys the libjpeg
 * object only if creation was reached.
 */
#include "nviewlib/resave_like.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "nviewlib/jpeg_errors.h"
#include "nviewlib/jpeg_header.h"
#include "nviewlib/picture_limits.h"

namespace nviewlib {

namespace {

// The reference file's saving choices: per component, the sampling factors and table index; per
// table slot, a copy of the table. present marks which slots were filled.
struct SaveLayout {
    struct Component {
        int h = 1;
        int v = 1;
        int table = 0;
    };
    std::array<Component, 3> components;
    std::array<std::array<UINT16, DCTSIZE2>, NUM_QUANT_TBLS> tables{};
    std::array<bool, NUM_QUANT_TBLS> present{};
};

// The layout of a three-component YCbCr JPEG of 8-bit samples; false for any other.
bool TakeLayout(const jpeg_decompress_struct &header, void *context) {
    SaveLayout &layout = *static_cast<SaveLayout *>(context);
    // Grayscale, CMYK, 12-bit and every other layout are refused, so the encoder can assume three
    // YCbCr components.
    if (header.jpeg_color_space != JCS_YCbCr || header.num_components != 3 || header.data_precision != 8)
        return false;
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info &info = header.comp_info[c];
        const int table = info.quant_tbl_no;
        // A table index out of range, or one naming an undefined table, rejects the file before
        // memcpy reads from it.
        if (table < 0 || table >= NUM_QUANT_TBLS || header.quant_tbl_ptrs[table] == nullptr) return false;
        // Sampling factors outside 1..4, the range JPEG allows, are refused.
        if (info.h_samp_factor < 1 || info.h_samp_factor > 4 || info.v_samp_factor < 1 || info.v_samp_factor > 4)
            return false;
        layout.components[c] = {info.h_samp_factor, info.v_samp_factor, table};
        // libjpeg keeps quantval in natural (row-major) order on both sides.
        std::memcpy(layout.tables[table].data(), header.quant_tbl_ptrs[table]->quantval, sizeof(UINT16) * DCTSIZE2);
        // Components that share a table copy it again with the same values.
        layout.present[table] = true;
    }
    return true;
}

// Lives outside RunEncode's frame, so after a libjpeg error jumps back, ResaveLike can still read
// created, buffer and size to destroy the object and free the output.
struct Encode {
    jpeg_compress_struct cinfo;
    JpegErrorTrap trap;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

bool RunEncode(Encode *e, const NvBitmap &picture, const SaveLayout &layout) {
    // setjmp returns nonzero when the trap jumps back from inside libjpeg. created tells the
    // caller that jpeg_create_compress was reached and needs destroying.
    if (setjmp(e->trap.jump)) return false;
    e->created = true;
    jpeg_create_compress(&e->cinfo);
    // libjpeg allocates and grows the output buffer itself, storing its address and length in
    // buffer and size.
    jpeg_mem_dest(&e->cinfo, &e->buffer, &e->size);
    e->cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    e->cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    // Little-endian 0x00RRGGBB words are B, G, R, 0 in memory.
    e->cinfo.input_components = 4;
    e->cinfo.in_color_space = JCS_EXT_BGRX;
    // Called after the input colour space is set, so the defaults choose a three-component YCbCr
    // output with standard tables. The loops below then replace those tables and the sampling
    // factors.
    jpeg_set_defaults(&e->cinfo);
    for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
        if (!layout.present[t]) continue;
        // The defaults fill only table slots 0 and 1, so any other slot the reference file uses is
        // allocated here.
        if (e->cinfo.quant_tbl_ptrs[t] == nullptr)
            e->cinfo.quant_tbl_ptrs[t] = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&e->cinfo));
        std::memcpy(e->cinfo.quant_tbl_ptrs[t]->quantval, layout.tables[t].data(), sizeof(UINT16) * DCTSIZE2);
        // Marks the table as not yet written, so it is emitted with the header.
        e->cinfo.quant_tbl_ptrs[t]->sent_table = FALSE;
    }
    for (int c = 0; c < 3; ++c) {
        e->cinfo.comp_info[c].h_samp_factor = layout.components[c].h;
        e->cinfo.comp_info[c].v_samp_factor = layout.components[c].v;
        e->cinfo.comp_info[c].quant_tbl_no = layout.components[c].table;
    }
    jpeg_start_compress(&e->cinfo, TRUE);
    // Each row is a view into the picture itself, one per call, so the picture is never copied.
    while (e->cinfo.next_scanline < e->cinfo.image_height) {
        const uint32_t *row = RowOf(picture, e->cinfo.next_scanline);
        // Compression only reads the row; libjpeg's type is not const.
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE *>(row))};
        jpeg_write_scanlines(&e->cinfo, rows, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    return true;
}

struct Decode {
    jpeg_decompress_struct cinfo;
    JpegErrorTrap trap;
    BitmapBlock bitmap;
    bool created = false;
};

// Decodes with libjpeg's default settings, asking only for BGRX output so each pixel fills one
// 32-bit word of the bitmap.
bool RunDecode(Decode *d, const unsigned char *bytes, unsigned long size) {
    if (setjmp(d->trap.jump)) return false;
    d->created = true;
    jpeg_create_decompress(&d->cinfo);
    jpeg_mem_src(&d->cinfo, bytes, size);
    jpeg_read_header(&d->cinfo, TRUE);
    d->cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&d->cinfo);
    // Allocated only after jpeg_start_decompress has settled output_width and output_height. On
    // failure the caller still destroys the decompressor.
    d->bitmap = AllocateBitmap(d->cinfo.output_width, d->cinfo.output_height);
    if (!d->bitmap) return false;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(RowOf(*d->bitmap, d->cinfo.output_scanline))};
        // Anything but one row back counts as a failure.
        if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) return false;
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

}  // namespace

BitmapBlock ResaveLike(const char *likePath, const NvBitmap &picture) {
    // A null, non-positive or oversized picture is refused before the reference file is read.
    if (picture.pixels == nullptr || !PictureSizeAllowed(picture.width, picture.height) || picture.width <= 0 ||
        picture.height <= 0)
        return nullptr;
    SaveLayout layout;
    if (!LookAtJpegHeader(likePath, TakeLayout, &layout)) return nullptr;

    auto e = std::unique_ptr<Encode>(new (std::nothrow) Encode());
    if (!e) return nullptr;
    // The trap is installed before RunEncode creates the compressor, so an error in creation jumps
    // back too.
    e->cinfo.err = InstallErrorTrap(e->trap);
    const bool encoded = RunEncode(e.get(), picture, layout);
    if (e->created) jpeg_destroy_compress(&e->cinfo);
    // jpeg_mem_dest's buffer is malloc'd by libjpeg and outlives the object.
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes(e->buffer, &std::free);
    if (!encoded) return nullptr;

    auto d = std::unique_ptr<Decode>(new (std::nothrow) Decode());
    if (!d) return nullptr;
    d->cinfo.err = InstallErrorTrap(d->trap);
    // bytes keeps the encoded stream alive until this function returns.
    const bool decoded = RunDecode(d.get(), bytes.get(), e->size);
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    if (!decoded) return nullptr;
    // libjpeg-turbo may leave any value in the X byte; the ABI promises 0.
    const size_t count = static_cast<size_t>(d->bitmap->width) * static_cast<size_t>(d->bitmap->height);
    // Example: a pixel decoded as 0xFF336699 becomes 0x00336699.
    for (size_t i = 0; i < count; ++i) d->bitmap->pixels[i] &= 0x00FFFFFFu;
    return std::move(d->bitmap);
}

}  // namespace nviewlib
