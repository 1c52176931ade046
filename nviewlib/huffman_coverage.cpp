#include "nviewlib/huffman_coverage.h"

#include <array>
#include <cstdlib>

namespace nviewlib {

namespace {

// Position in a block (row by row, as libjpeg stores it) of the k-th
// coefficient in zigzag order, the order they are coded in.
constexpr int kZigzag[DCTSIZE2] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

using Coded = std::array<bool, 256>;

// The symbols the table has a code for.
bool SymbolsOf(const JHUFF_TBL *table, Coded &coded) {
    coded.fill(false);
    if (table == nullptr) return false;
    int count = 0;
    for (int length = 1; length <= 16; ++length) count += table->bits[length];
    if (count > 256) return false;
    for (int i = 0; i < count; ++i) coded[table->huffval[i]] = true;
    return true;
}

// Bits of the magnitude: the size category a value is coded with.
int Category(int value) {
    unsigned magnitude = static_cast<unsigned>(std::abs(value));
    int bits = 0;
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

bool AcSymbolsCoded(const JCOEF *block, const Coded &ac) {
    int run = 0;
    for (int k = 1; k < DCTSIZE2; ++k) {
        const int value = block[kZigzag[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16)
            if (!ac[0xF0]) return false;
        const int category = Category(value);
        if (category > 15 || !ac[static_cast<size_t>((run << 4) | category)]) return false;
        run = 0;
    }
    return run == 0 || ac[0x00];
}

struct ComponentTables {
    Coded dc, ac;
    int lastDc = 0;
};

}  // namespace

bool OldTablesCodeEverything(jpeg_decompress_struct &src, jvirt_barray_ptr *coefficients,
                             const std::vector<PixelBox> &boxes) {
    if (src.progressive_mode || src.arith_code || src.input_scan_number != 1 || src.num_components < 1 ||
        src.num_components > MAX_COMPS_IN_SCAN)
        return false;
    const int components = src.num_components;
    std::array<ComponentTables, MAX_COMPS_IN_SCAN> tables;
    for (int c = 0; c < components; ++c) {
        const jpeg_component_info &info = src.comp_info[c];
        if (info.dc_tbl_no < 0 || info.dc_tbl_no >= NUM_HUFF_TBLS || info.ac_tbl_no < 0 ||
            info.ac_tbl_no >= NUM_HUFF_TBLS || !SymbolsOf(src.dc_huff_tbl_ptrs[info.dc_tbl_no], tables[c].dc) ||
            !SymbolsOf(src.ac_huff_tbl_ptrs[info.ac_tbl_no], tables[c].ac))
            return false;
    }
    const int mcuW = src.max_h_samp_factor * DCTSIZE, mcuH = src.max_v_samp_factor * DCTSIZE;
    // The AC symbols of the changed blocks.
    for (const PixelBox &box : boxes)
        for (int c = 0; c < components; ++c) {
            const jpeg_component_info &info = src.comp_info[c];
            const JDIMENSION bx0 = static_cast<JDIMENSION>(box.x0 / mcuW * info.h_samp_factor);
            const JDIMENSION by0 = static_cast<JDIMENSION>(box.y0 / mcuH * info.v_samp_factor);
            const JDIMENSION bx1 = static_cast<JDIMENSION>((box.x1 + mcuW - 1) / mcuW * info.h_samp_factor);
            const JDIMENSION by1 = static_cast<JDIMENSION>((box.y1 + mcuH - 1) / mcuH * info.v_samp_factor);
            for (JDIMENSION by = by0; by < by1; ++by) {
                JBLOCKARRAY row = (*src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&src),
                                                                 coefficients[c], by, 1, FALSE);
                for (JDIMENSION bx = bx0; bx < bx1; ++bx)
                    if (!AcSymbolsCoded(row[0][bx], tables[c].ac)) return false;
            }
        }
    // Every DC difference, in the order the blocks are coded: MCU by MCU
    // (one block per MCU for a single component), the predictions starting
    // from 0 at each restart.
    const bool single = components == 1;
    const JDIMENSION mcuColumns =
        single ? src.comp_info[0].width_in_blocks : (src.image_width + static_cast<JDIMENSION>(mcuW) - 1) / mcuW;
    const JDIMENSION mcuRows =
        single ? src.comp_info[0].height_in_blocks : (src.image_height + static_cast<JDIMENSION>(mcuH) - 1) / mcuH;
    unsigned sinceRestart = 0;
    for (JDIMENSION my = 0; my < mcuRows; ++my) {
        JBLOCKROW rows[MAX_COMPS_IN_SCAN][MAX_SAMP_FACTOR] = {};
        for (int c = 0; c < components; ++c) {
            const int v = single ? 1 : src.comp_info[c].v_samp_factor;
            JBLOCKARRAY band = (*src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&src), coefficients[c],
                                                              my * static_cast<JDIMENSION>(v),
                                                              static_cast<JDIMENSION>(v), FALSE);
            for (int r = 0; r < v; ++r) rows[c][r] = band[r];
        }
        for (JDIMENSION mx = 0; mx < mcuColumns; ++mx) {
            if (src.restart_interval != 0 && sinceRestart == src.restart_interval) {
                for (int c = 0; c < components; ++c) tables[c].lastDc = 0;
                sinceRestart = 0;
            }
            ++sinceRestart;
            for (int c = 0; c < components; ++c) {
                const int h = single ? 1 : src.comp_info[c].h_samp_factor;
                const int v = single ? 1 : src.comp_info[c].v_samp_factor;
                for (int r = 0; r < v; ++r)
                    for (int k = 0; k < h; ++k) {
                        const int dc = rows[c][r][mx * static_cast<JDIMENSION>(h) + static_cast<JDIMENSION>(k)][0];
                        const int category = Category(dc - tables[c].lastDc);
                        tables[c].lastDc = dc;
                        if (category > 15 || !tables[c].dc[static_cast<size_t>(category)]) return false;
                    }
            }
        }
    }
    return true;
}

}  // namespace nviewlib
