#include "nviewlib/huffman_coverage.h"

#include <algorithm>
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
};

// The units of a scan in coding order: MCUs of all components, or the
// blocks of a single component (its scan is not interleaved).
struct Units {
    bool single = false;
    JDIMENSION columns = 0, rows = 0;
    int mcuW = 8, mcuH = 8;

    // The columns [first, end) and rows [top, bottom) of units a box covers.
    void Span(const PixelBox &box, JDIMENSION &first, JDIMENSION &end, JDIMENSION &top, JDIMENSION &bottom) const {
        const int w = single ? DCTSIZE : mcuW, h = single ? DCTSIZE : mcuH;
        first = static_cast<JDIMENSION>(box.x0 / w);
        top = static_cast<JDIMENSION>(box.y0 / h);
        end = std::min(columns, static_cast<JDIMENSION>((box.x1 + w - 1) / w));
        bottom = std::min(rows, static_cast<JDIMENSION>((box.y1 + h - 1) / h));
    }
};

Units UnitsOf(const jpeg_decompress_struct &src) {
    Units u;
    u.single = src.num_components == 1;
    u.mcuW = src.max_h_samp_factor * DCTSIZE;
    u.mcuH = src.max_v_samp_factor * DCTSIZE;
    if (u.single) {
        u.columns = src.comp_info[0].width_in_blocks;
        u.rows = src.comp_info[0].height_in_blocks;
    } else {
        u.columns = (src.image_width + static_cast<JDIMENSION>(u.mcuW) - 1) / static_cast<JDIMENSION>(u.mcuW);
        u.rows = (src.image_height + static_cast<JDIMENSION>(u.mcuH) - 1) / static_cast<JDIMENSION>(u.mcuH);
    }
    return u;
}

// Blocks of component c in one unit.
int BlocksIn(const jpeg_decompress_struct &src, const Units &units, int c) {
    return units.single ? 1 : src.comp_info[c].h_samp_factor * src.comp_info[c].v_samp_factor;
}

// Where the k-th block (row by row) of component c in unit lies in the
// component's array; false for a dummy block, one an MCU at the picture's
// right or bottom edge holds beyond the component's blocks.
bool BlockOf(const jpeg_decompress_struct &src, const Units &units, int c, JDIMENSION unit, int k, JDIMENSION &bx,
             JDIMENSION &by) {
    const jpeg_component_info &info = src.comp_info[c];
    const JDIMENSION ux = unit % units.columns, uy = unit / units.columns;
    const JDIMENSION h = units.single ? 1 : static_cast<JDIMENSION>(info.h_samp_factor);
    const JDIMENSION v = units.single ? 1 : static_cast<JDIMENSION>(info.v_samp_factor);
    const JDIMENSION kk = static_cast<JDIMENSION>(k);
    bx = ux * h + kk % h;
    by = uy * v + kk / h;
    return bx < info.width_in_blocks && by < info.height_in_blocks;
}

// Whether the DC differences of units from .. to (inclusive) all have codes,
// as the file is written: libjpeg writes a dummy block with no AC
// coefficients and the DC of the block before it, whatever the old file held
// there, so a dummy needs the code of a zero difference and of an end of
// block, and the block after it is predicted from the block before it.
template <typename Tables>
bool DcDifferencesCoded(jpeg_decompress_struct &src, jvirt_barray_ptr *coefficients, const Units &units,
                        JDIMENSION from, JDIMENSION to, Tables &tables) {
    const unsigned interval = src.restart_interval;
    auto startsInterval = [interval](JDIMENSION unit) { return unit == 0 || (interval != 0 && unit % interval == 0); };
    const int components = src.num_components;
    int last[MAX_COMPS_IN_SCAN] = {};
    // The prediction for the first unit: the DC of the last block of the
    // unit before, as written (a dummy there carries the DC before it).
    const JDIMENSION start = startsInterval(from) ? from : from - 1;
    for (JDIMENSION unit = start; unit <= to; ++unit) {
        if (unit != start && startsInterval(unit))
            for (int c = 0; c < components; ++c) last[c] = 0;
        const bool checked = unit >= from;
        for (int c = 0; c < components; ++c)
            for (int k = 0; k < BlocksIn(src, units, c); ++k) {
                JDIMENSION bx = 0, by = 0;
                if (!BlockOf(src, units, c, unit, k, bx, by)) {
                    if (checked && (!tables[c].dc[0] || !tables[c].ac[0x00])) return false;
                    continue;
                }
                JBLOCKARRAY row = (*src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&src),
                                                                 coefficients[c], by, 1, FALSE);
                const int dc = row[0][bx][0];
                const int category = Category(dc - last[c]);
                last[c] = dc;
                if (checked && (category > 15 || !tables[c].dc[static_cast<size_t>(category)])) return false;
            }
    }
    return true;
}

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
            // Dummy blocks beyond the component's own are checked with the DC
            // differences below.
            const JDIMENSION bx1 = std::min(
                info.width_in_blocks, static_cast<JDIMENSION>((box.x1 + mcuW - 1) / mcuW * info.h_samp_factor));
            const JDIMENSION by1 = std::min(
                info.height_in_blocks, static_cast<JDIMENSION>((box.y1 + mcuH - 1) / mcuH * info.v_samp_factor));
            for (JDIMENSION by = by0; by < by1; ++by) {
                JBLOCKARRAY row = (*src.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&src),
                                                                 coefficients[c], by, 1, FALSE);
                for (JDIMENSION bx = bx0; bx < bx1; ++bx)
                    if (!AcSymbolsCoded(row[0][bx], tables[c].ac)) return false;
            }
        }
    // DC differences: a changed block changes its own and that of the next
    // block of its component in coding order, so for each row of a box the
    // units (MCUs, or blocks of a single component) from its first to the
    // one after its last are looked at. Dummy blocks are written as libjpeg
    // makes them, which another encoder may not have: the last MCU of every
    // row and the one after it, and the whole last row, are looked at too
    // where a component has them. Every other difference is as it was.
    const Units units = UnitsOf(src);
    const JDIMENSION lastUnit = units.columns * units.rows - 1;
    bool dummyColumns = false, dummyRows = false;
    for (int c = 0; c < components && !units.single; ++c) {
        const jpeg_component_info &info = src.comp_info[c];
        dummyColumns = dummyColumns || info.width_in_blocks % static_cast<JDIMENSION>(info.h_samp_factor) != 0;
        dummyRows = dummyRows || info.height_in_blocks % static_cast<JDIMENSION>(info.v_samp_factor) != 0;
    }
    if (dummyColumns)
        for (JDIMENSION row = 0; row < units.rows; ++row) {
            const JDIMENSION edge = row * units.columns + units.columns - 1;
            if (!DcDifferencesCoded(src, coefficients, units, edge, std::min(edge + 1, lastUnit), tables))
                return false;
        }
    if (dummyRows && !DcDifferencesCoded(src, coefficients, units, (units.rows - 1) * units.columns, lastUnit, tables))
        return false;
    for (const PixelBox &box : boxes) {
        JDIMENSION first = 0, end = 0, top = 0, bottom = 0;
        units.Span(box, first, end, top, bottom);
        for (JDIMENSION row = top; row < bottom; ++row) {
            const JDIMENSION from = row * units.columns + first;
            const JDIMENSION to = std::min(row * units.columns + end, lastUnit);
            if (!DcDifferencesCoded(src, coefficients, units, from, to, tables)) return false;
        }
    }
    return true;
}

}  // namespace nviewlib
