#include "zelfin/engine/apply_plan.h"

#include <map>
#include <optional>

#include "package/package_files.h"
#include "platform/int_text.h"
#include "platform/path.h"
#include "zelfin/engine/entry_paths.h"

namespace zelfin {

std::variant<ApplyPlan, Failure> MakeApplyPlan(const platform::TStringList &list, int64_t dataFileSize,
                                               bool backup) {
    using package::EntryField;
    using package::EntryLine;
    ApplyPlan plan;
    std::map<std::string, size_t> jobOfName;
    int64_t offset = 0;
    const int count = package::EntryCount(list);
    for (int k = 1; k <= count; ++k) {
        // The folder only matters for the joined paths; names are what the plan keeps.
        const std::optional<EntryPaths> paths = MakeEntryPaths("/", list[EntryLine(k, EntryField::Name)]);
        if (!paths) return Failure::WriteFailed;
        PlannedEntry entry;
        entry.x = platform::StrToInt(list[EntryLine(k, EntryField::X)]);
        entry.y = platform::StrToInt(list[EntryLine(k, EntryField::Y)]);
        entry.blobLength = platform::StrToInt(list[EntryLine(k, EntryField::Length)]);
        if (entry.blobLength <= 0 || entry.blobLength > dataFileSize - offset) return Failure::WriteFailed;
        entry.blobOffset = offset;
        offset += entry.blobLength;
        if (backup && paths->backup.empty()) return Failure::WriteFailed;

        // Keyed by the file-system name: two code page 932 spellings of one
        // character reach the same file and must not be written twice.
        const std::string name = platform::ExtractFileName(paths->target);
        auto [found, added] = jobOfName.try_emplace(name, plan.size());
        if (added) {
            plan.push_back({name, backup ? platform::ExtractFileName(paths->backup) : std::string(), {}});
        }
        plan[found->second].entries.push_back(entry);
    }
    return plan;
}

}  // namespace zelfin
