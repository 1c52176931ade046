#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/splice_list.h"

namespace package {

// The seal: a fixed-size block reserved inside the applier program, empty in
// the template, which finishing fills with the SHA-256 of every other package
// member. The applier compares the members with it before it reads a line of
// them or loads the library, so a package altered after finishing is refused
// before any of its bytes are parsed.
//
// Layout, little-endian, kSealBlockSize bytes:
//   0   16 bytes  kSealMagic: how finishing finds the block in the program file
//   16  uint32    format: 0 the empty block, kSealFormat when filled
//   20  uint32    member count n, at most kSealMaxMembers
//   24  n slots of 64 bytes: the member's file name (zero-padded, 32 bytes),
//       then its raw SHA-256 (32 bytes; all zero: the member was absent at
//       finishing and must stay absent)
//   the rest zero.
inline constexpr size_t kSealBlockSize = 1024;
inline constexpr size_t kSealMagicSize = 16;
inline constexpr size_t kSealHeaderSize = 24;
inline constexpr size_t kSealNameSize = 32;
inline constexpr size_t kSealDigestSize = 32;
inline constexpr size_t kSealSlotSize = kSealNameSize + kSealDigestSize;
inline constexpr size_t kSealMaxMembers = (kSealBlockSize - kSealHeaderSize) / kSealSlotSize;
inline constexpr uint32_t kSealFormat = 1;

// The block's first 16 bytes, as a string literal so the applier's block can
// be initialised from it (a macro: an array of characters can be initialised
// only from a literal). The template must hold these bytes exactly once, in
// the block: the applier never compares them, only finishing searches for them.
#define ZEL_SEAL_MAGIC "\x7fZELFIN-SEAL\x01\x02\x03"

// Every member a filled seal vouches for, in its slot order.
inline constexpr const char *kSealedMembers[] = {kControlListName, kDataFileName,     kContentListName,
                                                 kResultListName,  kImageLibraryName, kSpliceListName};

struct SealedMember {
    std::string name;
    // 64 lower-case hex digits; empty when the member must be absent.
    std::string hash;
};

// A filled seal's members, in slot order.
using Seal = std::vector<SealedMember>;

enum class SealState {
    Empty,      // the template's block, or a package made before seals: nothing to check
    Filled,     // members to check
    Malformed,  // another format, a count out of range, a slot that names no member
};

// Reads a block of kSealBlockSize bytes (the magic is not looked at). Filled
// only when the slots are exactly kSealedMembers in order.
[[nodiscard]] SealState ReadSeal(const uint8_t *block, Seal &seal);

// The seal of the package folder (ending in '/') as it stands: every member's
// hash, or empty for a member that is not a regular file there. nullopt when
// a member that is there cannot be read to its end.
[[nodiscard]] std::optional<Seal> SealOfFolder(const std::string &folder);

// The block bytes of a seal (format kSealFormat, the magic first).
[[nodiscard]] std::vector<uint8_t> FormatSeal(const Seal &seal);

// Where the block starts in a program file's bytes: nullopt unless the magic
// occurs exactly once with a whole block after it.
[[nodiscard]] std::optional<size_t> FindSealBlock(const std::vector<uint8_t> &program);

enum class SealWrite {
    Sealed,
    NoBlock,  // the program has no block (a template built before seals): left as it is
    Failed,   // the program could not be read or rewritten: left as it was
};

// Fills the block inside the program file at programPath with seal.
[[nodiscard]] SealWrite WriteSealInto(const std::string &programPath, const Seal &seal);

enum class SealVerdict {
    Intact,
    Differs,  // a member's bytes differ, or a member absent at finishing is there now
    Missing,  // a member with a hash is not there or cannot be read
};

struct SealCheck {
    SealVerdict verdict = SealVerdict::Intact;
    std::string member;  // the first member that is not as sealed
};

// Compares the members in folder (ending in '/') with the seal, in slot order.
[[nodiscard]] SealCheck CheckSeal(const Seal &seal, const std::string &folder);

}  // namespace package
