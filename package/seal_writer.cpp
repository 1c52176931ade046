/*
 * Builds a seal block and writes it into the applier program file. FormatSeal lays out the magic,
 * the header and the slots. FindSealBlock finds the single occurrence of the magic. WriteSealInto
 * reads the whole program, overwrites the block in memory, writes a fresh copy beside the program
 * and renames it over the original.
 */
#include "package/seal.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "platform/path.h"

// Apart from seal.cpp, which the applier links: the magic's bytes must not
// appear in the applier program a second time, outside its block.
namespace package {

namespace {

// The inverse of ReadLe32: low byte first.
void WriteLe32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Maps one digit of the lower-case hex that hashes are stored in; any other character counts as 0.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

std::vector<uint8_t> FormatSeal(const Seal &seal) {
    // Zero-filled, so name padding, unused slots and the rest of the block stay zero.
    std::vector<uint8_t> block(kSealBlockSize, 0);
    std::memcpy(block.data(), ZEL_SEAL_MAGIC, kSealMagicSize);
    WriteLe32(block.data() + kSealMagicSize, kSealFormat);
    WriteLe32(block.data() + kSealMagicSize + 4, static_cast<uint32_t>(seal.size()));
    for (size_t i = 0; i < seal.size() && i < kSealMaxMembers; ++i) {
        uint8_t *slot = block.data() + kSealHeaderSize + i * kSealSlotSize;
        // Copies at most 31 name bytes, which keeps a zero terminator inside the field, as
        // ReadSeal's strnlen check needs.
        std::memcpy(slot, seal[i].name.data(), std::min(seal[i].name.size(), kSealNameSize - 1));
        const std::string &hex = seal[i].hash;
        // Each byte comes from two digits: "a5" gives 10 << 4 | 5 = 0xa5. A hash that is not
        // exactly 64 digits, such as an absent member's empty one, leaves the digest all zero.
        for (size_t b = 0; b < kSealDigestSize && hex.size() == 2 * kSealDigestSize; ++b)
            slot[kSealNameSize + b] = static_cast<uint8_t>(HexValue(hex[2 * b]) << 4 | HexValue(hex[2 * b + 1]));
    }
    return block;
}

std::optional<size_t> FindSealBlock(const std::vector<uint8_t> &program) {
    const auto *magic = reinterpret_cast<const uint8_t *>(ZEL_SEAL_MAGIC);
    std::optional<size_t> found;
    auto from = program.begin();
    while (true) {
        // Searches again one byte past each hit. A second occurrence makes the position ambiguous
        // and gives nullopt, and so does a hit with fewer than kSealBlockSize bytes after it.
        from = std::search(from, program.end(), magic, magic + kSealMagicSize);
        if (from == program.end()) return found;
        if (found) return std::nullopt;
        const auto at = static_cast<size_t>(from - program.begin());
        if (program.size() - at < kSealBlockSize) return std::nullopt;
        found = at;
        ++from;
    }
}

SealWrite WriteSealInto(const std::string &programPath, const Seal &seal) {
    platform::File file = platform::File::OpenRead(programPath);
    if (!file.IsOpen()) return SealWrite::Failed;
    const int64_t size = file.Size();
    // The mode is read now so that the fresh copy can get the same permission bits.
    const int mode = file.PermissionBits();
    if (size < 0 || mode < 0) return SealWrite::Failed;
    std::vector<uint8_t> program(static_cast<size_t>(size));
    // A short read fails, so a truncated program is never sealed.
    if (file.Read(program.data(), program.size()) != size) return SealWrite::Failed;
    file.Close();
    const std::optional<size_t> at = FindSealBlock(program);
    if (!at) return SealWrite::NoBlock;
    const std::vector<uint8_t> block = FormatSeal(seal);
    std::copy(block.begin(), block.end(), program.begin() + static_cast<std::ptrdiff_t>(*at));
    // Written beside and renamed, keeping the permission bits: the program
    // is either the unsealed copy or the whole sealed one.
    platform::FreshFile fresh = platform::CreateFreshFile(platform::ExtractFilePath(programPath),
                                                          platform::ExtractFileName(programPath), ".part");
    if (!fresh.file.IsOpen()) return SealWrite::Failed;
    // The chain stops at the first step that fails. The copy is synced and closed before the
    // rename, so the renamed file holds every byte.
    const bool written = fresh.file.SetPermissionBits(mode) && fresh.file.WriteAll(program.data(), program.size()) &&
                         fresh.file.Sync() && fresh.file.Close();
    if (!written || !platform::ReplaceByRename(fresh.path, programPath)) {
        // Closes again in case the chain stopped before Close, then deletes the partial copy so
        // nothing is left beside the program.
        fresh.file.Close();
        platform::DeleteFile(fresh.path);
        return SealWrite::Failed;
    }
    return SealWrite::Sealed;
}

}  // namespace package
