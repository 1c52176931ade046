#pragma once
#include <optional>
#include <string>

namespace zelfin {

// The file-system paths of one entry. The name line is code page 932; the
// target folder is a file-system (UTF-8) path ending in '/'.
struct EntryPaths {
    std::string target;
    // Empty when the backup name equals the target (a name already ending
    // in '~'): such an entry cannot be backed up.
    std::string backup;
};

// The backup name of a code page 932 name: its last byte becomes '~'. When
// the name ends in a double-byte character whose lead byte followed by '~'
// is no character (lead bytes 0x82, 0x85, 0x86, 0x88, 0x98, 0xEB, 0xEC, 0xEF,
// 0xFC), the whole last character becomes '~' instead, so every name has a
// backup name it can be written under (写真あ gives 写真~). Empty for a name
// ending in '~'.
[[nodiscard]] std::string BackupName(const std::string &cp932Name);

// nullopt when the name may not be joined to the folder (see IsSafeEntryName).
[[nodiscard]] std::optional<EntryPaths> MakeEntryPaths(const std::string &targetFolder,
                                                       const std::string &cp932Name);

}  // namespace zelfin
