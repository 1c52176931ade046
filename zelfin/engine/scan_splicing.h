#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "package/splice_list.h"
#include "zelfin/engine/bit_string.h"

namespace zelfin {

// The new picture's bytes from the old file's bytes and its splice record,
// without decoding anything: the header as the record says, the untouched
// restart intervals copied as they are, each changed one rebuilt from its
// old bits with the spans put in (0x00 taken out after every 0xFF before,
// put back after), then the rest of the old file. nullopt, with nothing
// assumed about the result, when the record does not fit these bytes: the
// old size differs, an interval it names is not in the scan, an interval's
// data is shorter than the record says or holds a stray marker, or the
// result would not be newSize bytes. Bytes that fit but are not the author's
// give a wrong picture: the caller checks the result's hash.
// An interval's bytes [from, end) with the 0x00 after every 0xFF taken out,
// and eight zero bytes after them so that 64-bit loads never reach past the
// buffer. False when a 0xFF is followed by anything else.
[[nodiscard]] bool UnstuffInto(const uint8_t *from, const uint8_t *end, ByteBuffer &to);

[[nodiscard]] std::optional<std::vector<uint8_t>> SpliceFile(const uint8_t *old, size_t size,
                                                              const package::FileSplice &splice);

// The same into out, whose storage is kept (a caller reuses it from file to
// file); false where SpliceFile gives nullopt, out then holding anything.
// The working buffers are the calling thread's own and kept too.
[[nodiscard]] bool SpliceFileInto(const uint8_t *old, size_t size, const package::FileSplice &splice,
                                  ByteBuffer &out);

}  // namespace zelfin
