/*
 * Reads a filled seal block into a list of member hashes, and compares a package folder with such
 * a list by hashing each member through Sha256OfFile. ReadSeal checks the format, the count and
 * every slot's name against kSealedMembers before taking any digest. SealOfFolder produces the
 * list that finishing writes. CheckSeal stops at the first member that does not match.
 */
#include "package/seal.h"

#include <cstring>
#include <iterator>

#include "package/content_sums.h"
#include "package/sha256.h"
#include "platform/file.h"

namespace package {

namespace {

// Little-endian, as in the block layout: bytes 01 00 00 00 read as 1.
uint32_t ReadLe32(const uint8_t *p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

SealState ReadSeal(const uint8_t *block, Seal &seal) {
    // Cleared first, so an Empty or Malformed result never leaves stale members behind.
    seal.clear();
    const uint32_t format = ReadLe32(block + kSealMagicSize);
    if (format == 0) return SealState::Empty;
    const uint32_t count = ReadLe32(block + kSealMagicSize + 4);
    constexpr size_t kMembers = std::size(kSealedMembers);
    if (format != kSealFormat || count != kMembers) return SealState::Malformed;
    for (size_t i = 0; i < kMembers; ++i) {
        const uint8_t *slot = block + kSealHeaderSize + i * kSealSlotSize;
        const char *name = reinterpret_cast<const char *>(slot);
        // strnlen stops at kSealNameSize, so a name with no zero byte inside its field gives
        // exactly kSealNameSize and is refused on the next line.
        const size_t length = strnlen(name, kSealNameSize);
        // A name must be one of ours, in its place, and end inside its field.
        if (length == kSealNameSize || std::string(name, length) != kSealedMembers[i]) return SealState::Malformed;
        const uint8_t *digest = slot + kSealNameSize;
        bool absent = true;
        // An all-zero digest becomes an empty hash, which means the member has to stay absent.
        for (size_t b = 0; b < kSealDigestSize; ++b) absent = absent && digest[b] == 0;
        seal.push_back({kSealedMembers[i], absent ? std::string() : ToLowerHex(digest, kSealDigestSize)});
    }
    return SealState::Filled;
}

std::optional<Seal> SealOfFolder(const std::string &folder) {
    Seal seal;
    for (const char *member : kSealedMembers) {
        const std::string path = folder + member;
        // Anything that is not a regular file, whether missing or a folder, is recorded as absent
        // instead of failing.
        if (!platform::IsRegularFile(path)) {
            seal.push_back({member, std::string()});
            continue;
        }
        std::optional<std::string> hash = Sha256OfFile(path);
        if (!hash) return std::nullopt;
        seal.push_back({member, std::move(*hash)});
    }
    return seal;
}

SealCheck CheckSeal(const Seal &seal, const std::string &folder) {
    for (const SealedMember &member : seal) {
        const std::string path = folder + member.name;
        if (member.hash.empty()) {
            // Absent at finishing: a list added later would be read unchecked.
            if (platform::FileExists(path)) return {SealVerdict::Differs, member.name};
            continue;
        }
        // Missing covers both a member that is not a regular file and one that cannot be hashed.
        if (!platform::IsRegularFile(path)) return {SealVerdict::Missing, member.name};
        const std::optional<std::string> hash = Sha256OfFile(path);
        if (!hash) return {SealVerdict::Missing, member.name};
        if (*hash != member.hash) return {SealVerdict::Differs, member.name};
    }
    return {};
}

}  // namespace package
