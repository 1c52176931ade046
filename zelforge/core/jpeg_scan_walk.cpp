/*
 * Reads a baseline JPEG's headers into a ScanLayout, and McuWalker then steps through the
 * entropy-coded MCUs without reconstructing coefficients. ReadScanLayout walks the marker segments
 * up to SOS, building Huffman decoders from DHT through ReadTables and BuildDecoder. It takes size
 * and sampling from SOF0/SOF1 and the restart interval from DRI, then splits the scan data at
 * restart markers into intervals ending at the EOI. A McuWalker gets one interval's bytes with
 * stuffing removed. Step decodes each block's Huffman symbols and skips their magnitude bits, so
 * Position marks where each MCU ends.
 */
#include "zelforge/core/jpeg_scan_walk.h"

#include <algorithm>
#include <cstring>

namespace zelforge {

namespace {

// Every JPEG segment length and size field is stored big-endian.
uint16_t Big16(const uint8_t *p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Builds the decoder of one DHT table; false for counts that do not form a
// prefix code.
bool BuildDecoder(const uint8_t *counts, const uint8_t *values, size_t total, HuffmanDecoder &table) {
    // The table is reset first so that a table redefined by a later DHT keeps nothing of the
    // earlier one.
    table = HuffmanDecoder{};
    table.symbols.assign(values, values + total);
    // Canonical codes count up within one length, and code doubles when the length grows. Example:
    // counts 0,2,1 give codes 00 and 01 at length 2, then 100 at length 3.
    int32_t code = 0;
    size_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = counts[length - 1];
        // Adding offset turns a code of this length into its index in symbols. In the example,
        // length 3 has index 2 and code 4, so its offset is -2.
        table.offset[length] = static_cast<int32_t>(index) - code;
        for (int i = 0; i < n; ++i, ++code, ++index) {
            // A code of up to nine bits fills every 9-bit slot that starts with it. A 2-bit code
            // fills 1 << 7 = 128 slots, so Decode resolves it with one look-up.
            if (length <= 9) {
                const int shift = 9 - length;
                for (int fill = 0; fill < (1 << shift); ++fill) {
                    table.lookLength[(code << shift) | fill] = static_cast<uint8_t>(length);
                    table.lookSymbol[(code << shift) | fill] = values[index];
                }
            }
        }
        // The value -1 is below any code, so a length without codes never matches in Decode.
        table.maxCode[length] = n > 0 ? code - 1 : -1;
        // Here code is one past the last code assigned, so exceeding 1 << length means the counts
        // overflow this length and form no prefix code.
        if (code > (1 << length)) return false;
        code <<= 1;
    }
    table.maxCode[17] = 0x7FFFFFFF;
    table.defined = true;
    return true;
}

// One DHT body may hold several tables back to back, each made of a class/id byte, 16 counts and
// their symbols. The loop must use the body up exactly, or it fails.
bool ReadTables(const uint8_t *p, size_t length, ScanLayout &layout) {
    while (length > 0) {
        if (length < 17) return false;
        const int tableClass = p[0] >> 4, id = p[0] & 15;
        if (tableClass > 1 || id > 3) return false;
        size_t total = 0;
        for (int i = 1; i <= 16; ++i) total += p[i];
        // Each table holds at most 256 symbols, and they must fit in what is left of the segment.
        if (total > 256 || 17 + total > length) return false;
        HuffmanDecoder &table = tableClass == 0 ? layout.dcTables[id] : layout.acTables[id];
        if (!BuildDecoder(p + 1, p + 17, total, table)) return false;
        p += 17 + total;
        length -= 17 + total;
    }
    return true;
}

struct Component {
    int id = 0, h = 1, v = 1;
};

}  // namespace

// Every interval holds restartInterval MCUs except the last, which holds the rest. Example: 100
// MCUs with an interval of 32 give 32, 32, 32 and 4, and any index past the end gives 0.
uint64_t ScanLayout::McusIn(size_t i) const {
    if (restartInterval == 0) return mcuCount;
    const uint64_t before = uint64_t{restartInterval} * i;
    return before >= mcuCount ? 0 : std::min<uint64_t>(restartInterval, mcuCount - before);
}

std::optional<ScanLayout> ReadScanLayout(const uint8_t *bytes, size_t size) {
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    ScanLayout layout;
    std::vector<Component> components;
    int width = 0, height = 0;
    bool frame = false;
    size_t at = 2;
    while (true) {
        if (at + 4 > size || bytes[at] != 0xFF) return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        const size_t length = Big16(bytes + at + 2);
        // The length counts its own two bytes but not the marker, so the segment spans 2 + length
        // bytes from at.
        if (length < 2 || at + 2 + length > size) return std::nullopt;
        const uint8_t *body = bytes + at + 4;
        const size_t bodyLength = length - 2;
        if (marker == 0xC0 || marker == 0xC1) {
            // Only one frame is accepted, and only with 8-bit precision. Its body is precision,
            // height, width and count, then three bytes per component.
            if (frame || bodyLength < 6 || body[0] != 8) return std::nullopt;
            height = Big16(body + 1);
            width = Big16(body + 3);
            const int count = body[5];
            if (width == 0 || height == 0 || count == 0 || bodyLength != 6 + 3 * static_cast<size_t>(count))
                return std::nullopt;
            for (int c = 0; c < count; ++c) {
                // The second byte of each component packs the horizontal sampling factor in its
                // high nibble and the vertical one in its low nibble.
                const Component component{body[6 + 3 * c], body[7 + 3 * c] >> 4, body[7 + 3 * c] & 15};
                if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4) return std::nullopt;
                components.push_back(component);
            }
            frame = true;
        } else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4) {
            return std::nullopt;  // progressive, lossless, arithmetic or hierarchical
        } else if (marker == 0xC4) {
            if (!ReadTables(body, bodyLength, layout)) return std::nullopt;
        } else if (marker == 0xDD) {
            if (bodyLength != 2) return std::nullopt;
            layout.restartInterval = Big16(body);
        } else if (marker == 0xDA) {
            if (!frame || bodyLength < 1) return std::nullopt;
            const int count = body[0];
            if (count < 1 || bodyLength != 4 + 2 * static_cast<size_t>(count)) return std::nullopt;
            const uint8_t *spectral = body + 1 + 2 * count;
            // Spectral selection 0..63 with no successive approximation is the only setting a
            // baseline scan allows.
            if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return std::nullopt;
            int hMax = 1, vMax = 1;
            for (const Component &c : components) {
                hMax = std::max(hMax, c.h);
                vMax = std::max(vMax, c.v);
            }
            for (int s = 0; s < count; ++s) {
                const Component *c = nullptr;
                for (const Component &candidate : components)
                    if (candidate.id == body[1 + 2 * s]) c = &candidate;
                const int dc = body[2 + 2 * s] >> 4, ac = body[2 + 2 * s] & 15;
                if (c == nullptr || dc > 3 || ac > 3 || !layout.dcTables[dc].defined || !layout.acTables[ac].defined)
                    return std::nullopt;
                // In an interleaved scan, each component adds h × v blocks to the MCU; a
                // single-component scan has one block per MCU.
                const int blocks = count == 1 ? 1 : c->h * c->v;
                for (int b = 0; b < blocks; ++b)
                    layout.mcuBlocks.push_back({static_cast<uint8_t>(dc), static_cast<uint8_t>(ac)});
                if (count == 1) {
                    // One component alone: its own blocks, not whole MCUs.
                    const uint64_t w = (uint64_t{static_cast<unsigned>(width)} * c->h + hMax - 1) / hMax;
                    const uint64_t h = (uint64_t{static_cast<unsigned>(height)} * c->v + vMax - 1) / vMax;
                    layout.mcuCount = ((w + 7) / 8) * ((h + 7) / 8);
                }
            }
            if (count > 1) {
                if (layout.mcuBlocks.size() > 10) return std::nullopt;
                // An interleaved MCU covers 8·hMax by 8·vMax pixels. Example: 100 × 75 with 2 × 2
                // sampling gives 7 × 5 = 35 MCUs.
                const uint64_t across = (static_cast<unsigned>(width) + 8u * hMax - 1) / (8u * hMax);
                const uint64_t down = (static_cast<unsigned>(height) + 8u * vMax - 1) / (8u * vMax);
                layout.mcuCount = across * down;
            }
            // The scan data starts right after SOS, and the header loop ends here, so only the
            // first scan is read.
            layout.scanStart = at + 2 + length;
            break;
        } else if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            return std::nullopt;
        }
        at += 2 + length;
    }

    // The data up to the EOI: every 0xFF is stuffing or a restart marker.
    size_t from = layout.scanStart, intervalStart = layout.scanStart;
    while (true) {
        const void *ff = from < size ? std::memchr(bytes + from, 0xFF, size - from) : nullptr;
        if (ff == nullptr || static_cast<const uint8_t *>(ff) + 1 >= bytes + size) return std::nullopt;
        const size_t found = static_cast<size_t>(static_cast<const uint8_t *>(ff) - bytes);
        const uint8_t next = bytes[found + 1];
        // FF 00 is a stuffed data byte, and it stays inside the interval.
        if (next == 0x00) {
            from = found + 2;
        } else if (next >= 0xD0 && next <= 0xD7) {
            // Restart markers need a DRI and must run RST0..RST7 in turn, so the n-th marker must
            // be RST(n mod 8).
            if (layout.restartInterval == 0 || (next & 7) != layout.intervals.size() % 8) return std::nullopt;
            layout.intervals.emplace_back(intervalStart, found);
            intervalStart = from = found + 2;
        } else if (next == 0xD9) {
            layout.intervals.emplace_back(intervalStart, found);
            layout.scanEnd = found;
            break;
        } else {
            return std::nullopt;
        }
    }
    // The data needs one interval per restartInterval MCUs, rounded up. With 100 MCUs and an
    // interval of 32 it needs 4 intervals, so exactly three restart markers.
    const uint64_t expected =
        layout.restartInterval == 0 ? 1 : (layout.mcuCount + layout.restartInterval - 1) / layout.restartInterval;
    if (layout.intervals.size() != expected) return std::nullopt;
    return layout;
}

int McuWalker::Decode(const HuffmanDecoder &table) {
    // Decoding stops once the position is more than eight bits past the data; the four-byte read
    // below relies on the readable bytes after the data.
    if (position_ > bitCount_ + 8) return -1;
    uint64_t word = 0;
    const uint8_t *p = bits_ + position_ / 8;
    for (int i = 0; i < 4; ++i) word = (word << 8) | p[i];
    // These are the 16 bits starting at position_. Example: at bit offset 3 the 32-bit word is
    // shifted right by 13, which keeps its bits 3 to 18 from the top.
    const uint32_t peek = static_cast<uint32_t>(word >> (16 - position_ % 8)) & 0xFFFF;
    const uint32_t look = peek >> 7;
    if (table.lookLength[look] != 0) {
        position_ += table.lookLength[look];
        return table.lookSymbol[look];
    }
    // Longer codes are tried by length. The first length whose leading bits are at most maxCode
    // holds the code, since canonical codes of one length are consecutive.
    for (int length = 10; length <= 16; ++length) {
        const int32_t code = static_cast<int32_t>(peek >> (16 - length));
        if (code <= table.maxCode[length]) {
            const int32_t index = code + table.offset[length];
            if (index < 0 || static_cast<size_t>(index) >= table.symbols.size()) return -1;
            position_ += static_cast<uint64_t>(length);
            return table.symbols[static_cast<size_t>(index)];
        }
    }
    return -1;
}

bool McuWalker::Step() {
    for (const ScanLayout::Block &block : layout_.mcuBlocks) {
        const int dc = Decode(layout_.dcTables[block.dc]);
        // A DC symbol is a magnitude category of at most 11 bits for 8-bit samples; that many bits
        // follow the code and are skipped.
        if (dc < 0 || dc > 11) return false;
        position_ += static_cast<uint64_t>(dc);
        for (int k = 1; k < 64;) {
            const int symbol = Decode(layout_.acTables[block.ac]);
            if (symbol < 0) return false;
            // An AC symbol packs a zero run in its high nibble and the coefficient's bit count in
            // its low nibble.
            const int run = symbol >> 4, bits = symbol & 15;
            if (bits == 0) {
                // A zero bit count ends the block, except with run 15, which stands for sixteen
                // zero coefficients.
                if (run != 15) break;
                k += 16;
                continue;
            }
            k += run + 1;
            // The run plus the coefficient must stay within the block's 63 AC positions.
            if (k > 64) return false;
            position_ += static_cast<uint64_t>(bits);
        }
    }
    // The MCU must end within the data; the readable bytes after it only let the last codes be
    // peeked.
    return position_ <= bitCount_;
}

}  // namespace zelforge
