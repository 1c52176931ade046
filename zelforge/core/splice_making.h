#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/splice_list.h"

namespace zelforge {

// The splice record that turns the old file's bytes into the new picture's,
// for a baseline file patched with its own Huffman tables: the header's
// changed bytes, and for each restart interval that changed, the spans of
// MCUs whose bits differ (neighbours closer than a span's own cost joined).
// nullopt when the two files are not of that kind (another coding, other
// tables or restart markers, other bytes after the scan), or when the record
// would not give back the new file exactly: that file then goes the way an
// applier without records takes.
[[nodiscard]] std::optional<package::FileSplice> MakeSplice(const std::string &cp932Name,
                                                             const std::vector<uint8_t> &old,
                                                             const std::vector<uint8_t> &now);

}  // namespace zelforge
