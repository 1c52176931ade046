#include "zelfin/engine/entry_paths.h"

#include "package/package_files.h"
#include "platform/cp932.h"

namespace zelfin {

namespace {

// Lead bytes whose pairing with 0x7E is no code page 932 character.
bool LeadByteRefusesTilde(unsigned char lead) {
    switch (lead) {
    case 0x82: case 0x85: case 0x86: case 0x88: case 0x98: case 0xEB: case 0xEC: case 0xEF: case 0xFC:
        return true;
    default:
        return false;
    }
}

// True when the name's last character is a lead byte and its trail byte.
bool EndsInDoubleByteCharacter(const std::string &cp932Name) {
    bool lastIsDouble = false;
    for (size_t i = 0; i < cp932Name.size(); ++i) {
        lastIsDouble = platform::IsCp932LeadByte(static_cast<unsigned char>(cp932Name[i])) &&
                       i + 1 < cp932Name.size();
        if (lastIsDouble) ++i;
    }
    return lastIsDouble;
}

}  // namespace

std::string BackupName(const std::string &cp932Name) {
    if (cp932Name.empty() || cp932Name.back() == '~') return std::string();
    std::string backup = cp932Name;
    if (EndsInDoubleByteCharacter(cp932Name) &&
        LeadByteRefusesTilde(static_cast<unsigned char>(cp932Name[cp932Name.size() - 2]))) {
        backup.resize(backup.size() - 2);
        backup += '~';
        return backup;
    }
    backup.back() = '~';
    return backup;
}

std::optional<EntryPaths> MakeEntryPaths(const std::string &targetFolder, const std::string &cp932Name) {
    if (!package::IsSafeEntryName(cp932Name)) return std::nullopt;
    const std::optional<std::string> name = platform::Cp932ToUtf8(cp932Name);
    if (!name) return std::nullopt;

    EntryPaths paths;
    paths.target = targetFolder + *name;
    const std::string backupName = BackupName(cp932Name);
    if (!backupName.empty()) {
        // The lead bytes that refuse '~' are handled above; any other pair
        // this conversion still refused would leave the entry without backup.
        if (const std::optional<std::string> converted = platform::Cp932ToUtf8(backupName)) {
            paths.backup = targetFolder + *converted;
        }
    }
    return paths;
}

}  // namespace zelfin
