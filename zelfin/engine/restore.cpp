/*
 * Restores each distinct listed file from its backup. The control list is first reduced to one
 * record per name, holding the recorded size and, where the content list has one, the hash. For
 * each record, a backup matching it is copied over the target, and the target is then checked
 * against the same record. Files whose paths cannot be formed, and files that still differ
 * afterwards, are reported by their display name.
 */
#include "zelfin/engine/restore.h"

#include <set>

#include "package/package_files.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/int_text.h"
#include "zelfin/engine/entry_paths.h"

namespace zelfin {

namespace {

struct ListedFile {
    std::string cp932Name;
    int64_t recordedSize = 0;
    std::optional<std::string> recordedHash;
};

// A repeated name keeps only its first entry's size. When the content list names a file more than
// once, the last matching hash wins.
std::vector<ListedFile> DistinctFiles(const platform::TStringList &list,
                                      const std::optional<package::ContentList> &sums) {
    using package::EntryField;
    using package::EntryLine;
    std::vector<ListedFile> files;
    std::set<std::string> seen;
    for (int k = 1; k <= package::EntryCount(list); ++k) {
        const std::string &name = list[EntryLine(k, EntryField::Name)];
        if (!seen.insert(name).second) continue;
        // A size line that is not an integer throws here, out of RestoreBackups.
        ListedFile file{name, platform::StrToInt(list[EntryLine(k, EntryField::Size)]), std::nullopt};
        if (sums) {
            for (const package::ContentSum &sum : *sums)
                if (sum.name == name) file.recordedHash = sum.hash;
        }
        files.push_back(std::move(file));
    }
    return files;
}

int64_t SizeOf(const std::string &path) {
    const platform::File file = platform::File::OpenRead(path);
    // A file that cannot be opened gives -1, so it fails any non-negative recorded size.
    return file.IsOpen() ? file.Size() : -1;
}

// The recorded state: the recorded hash when there is one, else the size.
bool MatchesRecord(const std::string &path, const ListedFile &file) {
    if (file.recordedHash) return package::Sha256OfFile(path) == file.recordedHash;
    return SizeOf(path) == file.recordedSize;
}

}  // namespace

RestoreResult RestoreBackups(const platform::TStringList &list, const std::optional<package::ContentList> &sums,
                             const std::string &targetFolder,
                             const std::function<void(int, int, const std::string &)> &each) {
    const std::vector<ListedFile> files = DistinctFiles(list, sums);
    RestoreResult result;
    result.files = static_cast<int>(files.size());
    int number = 0;
    for (const ListedFile &file : files) {
        const std::string shown = platform::Cp932ToUtf8ForDisplay(file.cp932Name);
        // The callback is told before the paths are checked, so a file whose paths cannot be
        // formed still takes its number.
        if (each) each(++number, result.files, shown);
        const std::optional<EntryPaths> paths = MakeEntryPaths(targetFolder, file.cp932Name);
        if (!paths) {
            result.notRestored.push_back(shown);
            continue;
        }
        // A backup that differs from the record is left unused. The copy's result is not looked
        // at, because the check below decides.
        if (!paths->backup.empty() && platform::IsRegularFile(paths->backup) && MatchesRecord(paths->backup, file)) {
            (void)platform::CopyFileOverwrite(paths->backup, paths->target);
        }
        // This check runs even when no backup was used, so a target already in its recorded state
        // counts as restored.
        if (!MatchesRecord(paths->target, file)) result.notRestored.push_back(shown);
    }
    return result;
}

}  // namespace zelfin
