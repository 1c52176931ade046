/*
 * Uses libjpeg to encode a Picture, decode one back, and read raw coefficients or header facts,
 * all in memory. Each entry point sets up an ErrorManager whose error_exit longjmps back to a
 * setjmp placed before the first libjpeg call that can fail. There the libjpeg object is
 * destroyed, any output buffer is freed, and libjpeg's formatted message is thrown as
 * std::runtime_error. Encoding converts pixels one row at a time through FillRow, into a buffer
 * shaped for the chosen colour space.
 */
#include "tests/support/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>

namespace testsupport {

namespace {

// pub must stay the first member: libjpeg hands back only a pointer to it, and ErrorExit casts
// that pointer to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default of printing and exiting the process. It formats the message into the
// struct and jumps to the setjmp of the function that owns this manager, so that function must
// still be on the stack.
void ErrorExit(j_common_ptr cinfo) {
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings would go to stderr and clutter test logs; the referee only cares
// about hard errors.
void Silent(j_common_ptr, int) {}

// Must run, and cinfo.err must point here, before jpeg_create_compress or jpeg_create_decompress,
// since creation itself can report errors.
void InitErrors(ErrorManager &err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = Silent;
    err.message[0] = 0;
}

// Only the first component (luma) gets larger factors; the chroma stays at 1x1. k420 gives luma
// 2x2 per chroma sample, k422 gives 2x1 and k444 gives 1x1.
void SetSampling(jpeg_compress_struct &cinfo, Subsampling s) {
    const int h = s == Subsampling::k444 ? 1 : 2;
    const int v = s == Subsampling::k420 ? 2 : 1;
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    for (int c = 1; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
}

// One row of samples in the layout the chosen colour space wants.
void FillRow(const Picture &pic, int y, JpegColour colour, std::vector<uint8_t> &row) {
    for (int x = 0; x < pic.width; ++x) {
        const uint32_t p = pic.at(x, y);
        const int r = RedOf(p), g = GreenOf(p), b = BlueOf(p);
        switch (colour) {
        // RGB samples are fed even for the YCbCr file, because libjpeg converts JCS_RGB input to
        // YCbCr itself.
        case JpegColour::kYCbCr:
            row[3 * x] = static_cast<uint8_t>(r);
            row[3 * x + 1] = static_cast<uint8_t>(g);
            row[3 * x + 2] = static_cast<uint8_t>(b);
            break;
        case JpegColour::kGrey:
            row[x] = static_cast<uint8_t>(GreyOf(p));
            break;
        case JpegColour::kCmyk:
        case JpegColour::kAdobeCmyk: {
            // K takes the common darkness; C, M, Y what is left, so that
            // (255 - C) * (255 - K) / 255 gives the channel back.
            const int mx = std::max(r, std::max(g, b));
            // Adding mx / 2 rounds to nearest. For r=200, g=100, b=50: mx=200 and K=55, C=0,
            // M=(25500+100)/200=128, Y=(38250+100)/200=191. Back again, (255-128)*(255-55)/255
            // gives about 100 for green.
            const int k = 255 - mx;
            int ink[4] = {0, 0, 0, k};
            // Pure black (mx 0) leaves C, M and Y at 0 and avoids dividing by zero.
            if (mx > 0) {
                ink[0] = (255 * (mx - r) + mx / 2) / mx;
                ink[1] = (255 * (mx - g) + mx / 2) / mx;
                ink[2] = (255 * (mx - b) + mx / 2) / mx;
            }
            for (int c = 0; c < 4; ++c) {
                // The inverted variant stores 255 for no ink and 0 for full ink.
                const int v = colour == JpegColour::kAdobeCmyk ? 255 - ink[c] : ink[c];
                row[4 * x + c] = static_cast<uint8_t>(v);
            }
            break;
        }
        }
    }
}

}  // namespace

int GreyOf(uint32_t rgb) {
    // Luma weights in thousandths, plus 500 to round to nearest. Pure red 0xFF0000 gives
    // (299*255+500)/1000 = 76.
    return (299 * RedOf(rgb) + 587 * GreenOf(rgb) + 114 * BlueOf(rgb) + 500) / 1000;
}

// Every other option keeps its JpegWriteOptions default.
std::vector<uint8_t> EncodeJpeg(const Picture &pic, int quality, Subsampling subsampling) {
    JpegWriteOptions options;
    options.quality = quality;
    options.subsampling = subsampling;
    return EncodeJpeg(pic, options);
}

std::vector<uint8_t> EncodeJpeg(const Picture &pic, const JpegWriteOptions &options) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    // jpeg_mem_dest allocates the output with malloc when out is null and updates outSize, so the
    // buffer is released with std::free.
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    int components = 3;
    J_COLOR_SPACE inSpace = JCS_RGB;
    if (options.colour == JpegColour::kGrey) {
        components = 1;
        inSpace = JCS_GRAYSCALE;
    } else if (options.colour != JpegColour::kYCbCr) {
        components = 4;
        inSpace = JCS_CMYK;
    }
    // Constructed before setjmp, so a longjmp back into this frame skips no construction. The
    // vector is then destroyed normally when the exception leaves.
    std::vector<uint8_t> row(static_cast<size_t>(pic.width) * components);

    // Nonzero only when ErrorExit jumps back; any libjpeg failure further down resumes here.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw std::runtime_error(std::string("libjpeg (write): ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(pic.width);
    cinfo.image_height = static_cast<JDIMENSION>(pic.height);
    cinfo.input_components = components;
    cinfo.in_color_space = inSpace;
    // Must come after in_color_space, because it picks the stored colour space and tables from it.
    // Quality, sampling and the other overrides follow it, since it would reset them.
    jpeg_set_defaults(&cinfo);
    if (components == 4) {
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
        // The APP14 marker is written only for the inverted variant; plain CMYK goes without it.
        cinfo.write_Adobe_marker = options.colour == JpegColour::kAdobeCmyk;
    }
    // TRUE limits quantiser values to 8 bits, so low qualities stay baseline.
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Grey and CMYK keep libjpeg's default sampling factors.
    if (components == 3) SetSampling(cinfo, options.subsampling);
    cinfo.optimize_coding = options.optimizeHuffman;
    if (options.progressive) jpeg_simple_progression(&cinfo);
    cinfo.restart_interval = static_cast<unsigned>(options.restartInterval);
    if (!options.jfif) cinfo.write_JFIF_header = FALSE;
    // TRUE emits all tables. Markers are written after this call and before the first scanline,
    // the only window libjpeg allows, so they follow the JFIF or APP14 header it has already
    // emitted.
    jpeg_start_compress(&cinfo, TRUE);
    for (const JpegMarker &m : options.markers)
        jpeg_write_marker(&cinfo, m.code, m.data.data(), static_cast<unsigned>(m.data.size()));
    if (!options.icc.empty())
        jpeg_write_icc_profile(&cinfo, options.icc.data(), static_cast<unsigned>(options.icc.size()));
    for (int y = 0; y < pic.height; ++y) {
        FillRow(pic, y, options.colour, row);
        JSAMPROW rows[1] = {row.data()};
        // One row per call; the same buffer is refilled for every y.
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies out of libjpeg's buffer so the caller owns a plain vector; the malloc'ed buffer is
    // then freed.
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

Picture DecodeJpeg(const std::vector<uint8_t> &bytes, bool smoothing) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    Picture pic;
    std::vector<uint8_t> row;
    // Nothing to free on this path: the input bytes belong to the caller.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error(std::string("libjpeg (read): ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Refused right after the header; this throw does not go through setjmp, so the object is
    // destroyed by hand.
    if (cinfo.num_components == 4) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error("DecodeJpeg: CMYK files are not handled here");
    }
    // Grey files are expanded to RGB as well, so each decoded grey pixel has R = G = B.
    cinfo.out_color_space = JCS_RGB;
    if (!smoothing) {
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
    }
    jpeg_start_decompress(&cinfo);
    pic.width = static_cast<int>(cinfo.output_width);
    pic.height = static_cast<int>(cinfo.output_height);
    // The output dimensions are valid only after jpeg_start_decompress, which is why sizing
    // happens here.
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
    row.resize(static_cast<size_t>(pic.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the call, because jpeg_read_scanlines advances output_scanline past the row
        // it returns.
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < pic.width; ++x)
            pic.at(x, y) = Rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pic;
}

// Skips the inverse DCT: jpeg_read_coefficients decodes every scan, including all passes of a
// progressive file, into one virtual block array per component.
JpegCoefficients ReadCoefficients(const std::vector<uint8_t> &bytes) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    JpegCoefficients result;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error(std::string("libjpeg (coefficients): ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&cinfo);
    result.maxH = cinfo.max_h_samp_factor;
    result.maxV = cinfo.max_v_samp_factor;
    result.progressive = cinfo.progressive_mode != 0;
    result.restartInterval = cinfo.restart_interval;
    // There are four quantisation table slots; each table present holds 64 values, copied as
    // libjpeg stores them.
    for (int q = 0; q < 4; ++q)
        if (cinfo.quant_tbl_ptrs[q] != nullptr)
            result.quantTables[q].assign(cinfo.quant_tbl_ptrs[q]->quantval, cinfo.quant_tbl_ptrs[q]->quantval + 64);
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info &info = cinfo.comp_info[c];
        JpegCoefficients::Component component;
        component.widthInBlocks = static_cast<int>(info.width_in_blocks);
        component.heightInBlocks = static_cast<int>(info.height_in_blocks);
        component.h = info.h_samp_factor;
        component.v = info.v_samp_factor;
        // Requests one block row read-only (FALSE) and copies it before the next request can reuse
        // the buffer.
        for (JDIMENSION r = 0; r < info.height_in_blocks; ++r) {
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c], r,
                                                               1, FALSE);
            for (JDIMENSION b = 0; b < info.width_in_blocks; ++b) {
                std::array<int16_t, 64> block;
                // Blocks are appended row by row, so at(bx, by) reads by * widthInBlocks + bx. In
                // a component 10 blocks wide, block (3, 2) is entry 23.
                for (int k = 0; k < 64; ++k) block[k] = row[0][b][k];
                component.blocks.push_back(block);
            }
        }
        result.components.push_back(std::move(component));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

JpegInfo ReadJpegInfo(const std::vector<uint8_t> &bytes) {
    // Code lengths (counts of codes of 1..16 bits) of the four tables of
    // Annex K.3: DC luminance, DC chrominance, AC luminance, AC chrominance.
    static const uint8_t kStandardBits[4][16] = {
        {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
        {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    };
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    JpegInfo info;
    JOCTET *icc = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error(std::string("libjpeg (info): ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Markers must be registered before jpeg_read_header or libjpeg discards them; 0xFFFF keeps
    // every segment whole. Saving APP2 is also what lets jpeg_read_icc_profile find the profile
    // chunks.
    for (int m = 0; m < 16; ++m) jpeg_save_markers(&cinfo, JPEG_APP0 + m, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    info.width = static_cast<int>(cinfo.image_width);
    info.height = static_cast<int>(cinfo.image_height);
    info.components = cinfo.num_components;
    for (int c = 0; c < cinfo.num_components; ++c)
        info.sampling.push_back({cinfo.comp_info[c].h_samp_factor, cinfo.comp_info[c].v_samp_factor});
    info.progressive = cinfo.progressive_mode != 0;
    // Saved markers form one list in file order, with APPn and COM mixed.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next)
        info.appMarkers.push_back({m->marker, std::vector<uint8_t>(m->data, m->data + m->data_length)});
    unsigned iccLen = 0;
    // libjpeg reassembles the chunks into a malloc'ed buffer, which is copied and then freed.
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccLen)) {
        info.icc.assign(icc, icc + iccLen);
        std::free(icc);
    }
    // Tables are defined by the DHT segments, which for a sequential file
    // all precede the first scan, so they are known after the header.
    bool allStandard = true;
    bool any = false;
    // A table counts as standard when its counts for lengths 1-16 equal any of the four rows,
    // whether it sits in a DC or an AC slot. libjpeg leaves bits[0] unused, hence &bits[1].
    auto check = [&](JHUFF_TBL *t) {
        if (t == nullptr) return;
        any = true;
        bool matches = false;
        for (const auto &bits : kStandardBits)
            if (std::memcmp(&t->bits[1], bits, 16) == 0) matches = true;
        allStandard = allStandard && matches;
    };
    for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
        check(cinfo.dc_huff_tbl_ptrs[i]);
        check(cinfo.ac_huff_tbl_ptrs[i]);
    }
    // A file with no Huffman tables gives false, not a vacuous true.
    info.standardHuffmanTables = any && allStandard;
    auto keep = [&](JHUFF_TBL *t, int slot) {
        if (t == nullptr) return;
        // Record layout: the slot (0-3 DC, 4-7 AC), 16 counts, then that many symbols. A DC table
        // whose counts sum to 12 gives 1 + 16 + 12 = 29 bytes.
        std::vector<uint8_t> table{static_cast<uint8_t>(slot)};
        int symbols = 0;
        for (int length = 1; length <= 16; ++length) {
            table.push_back(t->bits[length]);
            symbols += t->bits[length];
        }
        // The copy stops at huffval's 256 entries even if the counts add up to more.
        table.insert(table.end(), t->huffval, t->huffval + std::min(symbols, 256));
        info.huffmanTables.push_back(std::move(table));
    };
    for (int i = 0; i < NUM_HUFF_TBLS; ++i) keep(cinfo.dc_huff_tbl_ptrs[i], i);
    for (int i = 0; i < NUM_HUFF_TBLS; ++i) keep(cinfo.ac_huff_tbl_ptrs[i], 4 + i);
    // Only the header was read, so the object is destroyed without jpeg_finish_decompress.
    jpeg_destroy_decompress(&cinfo);
    return info;
}

}  // namespace testsupport
