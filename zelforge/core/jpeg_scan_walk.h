#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelforge {

// A Huffman table ready for decoding: codes of up to nine bits by one look,
// longer ones by length.
struct HuffmanDecoder {
    std::array<uint8_t, 512> lookLength{};  // 0: the code is longer than nine bits
    std::array<uint8_t, 512> lookSymbol{};
    std::array<int32_t, 18> maxCode{};  // by length; -1 where no code has it
    std::array<int32_t, 17> offset{};   // symbol index minus code, by length
    std::vector<uint8_t> symbols;
    bool defined = false;
};

// What a baseline (sequential, Huffman-coded, 8-bit, one scan) JPEG file's
// headers say about its entropy-coded data.
struct ScanLayout {
    size_t scanStart = 0;  // the first byte after the SOS segment
    size_t scanEnd = 0;    // the 0xFF of the EOI that ends the scan
    // Each restart interval's bytes [first, second), markers excluded.
    std::vector<std::pair<size_t, size_t>> intervals;
    uint64_t mcuCount = 0;
    uint32_t restartInterval = 0;  // MCUs per interval; 0: one interval
    // Per block of an MCU, in order: which tables code it.
    struct Block {
        uint8_t dc = 0, ac = 0;
    };
    std::vector<Block> mcuBlocks;
    std::array<HuffmanDecoder, 4> dcTables{};
    std::array<HuffmanDecoder, 4> acTables{};

    // MCUs in interval i.
    [[nodiscard]] uint64_t McusIn(size_t i) const;
};

// nullopt for any other file: progressive, arithmetic-coded, 12-bit,
// lossless, several scans, a table missing, something other than EOI after
// the scan, fill bytes or a stray marker in it, or damaged segments.
[[nodiscard]] std::optional<ScanLayout> ReadScanLayout(const uint8_t *bytes, size_t size);

// Walks MCUs through an interval's data with its 0x00 stuffing taken out
// (and eight readable bytes after it).
class McuWalker {
public:
    McuWalker(const ScanLayout &layout, const uint8_t *bits, uint64_t bitCount)
        : layout_(layout), bits_(bits), bitCount_(bitCount) {}
    // Steps over one MCU; false when its codes are not in the tables or it
    // runs past the data.
    [[nodiscard]] bool Step();
    [[nodiscard]] uint64_t Position() const { return position_; }
    void MoveTo(uint64_t position) { position_ = position; }

private:
    int Decode(const HuffmanDecoder &table);

    const ScanLayout &layout_;
    const uint8_t *bits_;
    uint64_t bitCount_;
    uint64_t position_ = 0;
};

}  // namespace zelforge
