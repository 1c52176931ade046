#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/string_list.h"
#include "zelfin/engine/failure.h"

namespace zelfin {

// One entry as the application pass uses it: where its block goes and where
// its blob lies in the data file.
struct PlannedEntry {
    int32_t x = 0;
    int32_t y = 0;
    int64_t blobOffset = 0;  // sum of the lengths before it: blobs are read in sequence
    int32_t blobLength = 0;
};

// Every entry of one file, in control-list order.
struct FileJob {
    std::string name;        // UTF-8, no folder
    std::string backupName;  // UTF-8, no folder; empty with backups off
    std::vector<PlannedEntry> entries;
};

// The files in order of first appearance.
using ApplyPlan = std::vector<FileJob>;

// Reads every entry's lines, in entry order and in the order x, y, length,
// so the first line that is not an integer throws ConvertError as a pass
// going entry by entry would. Returns WriteFailed for the first entry (in
// order) whose name is not a plain file name, whose length is not positive
// or reaches past dataFileSize, or, with backups on, whose name has no backup
// name. Entries whose names give the same file share one job.
[[nodiscard]] std::variant<ApplyPlan, Failure> MakeApplyPlan(const platform::TStringList &list,
                                                             int64_t dataFileSize, bool backup);

}  // namespace zelfin
