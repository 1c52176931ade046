#pragma once
#include <string>
#include <vector>

namespace zelforge {

// One old picture and its corrected version. Names are as the file system
// gives them; paths are the folder joined with the name.
struct PicturePair {
    std::string name;  // the old file's name
    std::string oldPath;
    std::string newPath;
};

struct FolderPairing {
    std::vector<PicturePair> pairs;      // by old file name, byte order
    std::vector<std::string> newAlone;   // new files no old file claimed, byte order
};

// Every regular file of oldFolder whose name ends in ".jpg" in any case (what
// the file list shows) with the file of newFolder of the same name, or else
// of the same base name and the extension .png, .bmp, .gif, .jpg or .jpeg in
// any case (first in that order). Old files without a new one are left out.
// Both folders must be readable; an unreadable one gives nothing.
[[nodiscard]] FolderPairing PairFolders(const std::string &oldFolder, const std::string &newFolder);

// Whether name ends in suffix (given in lower case), in any letter case, with
// something before it.
[[nodiscard]] bool EndsWithNoCase(const std::string &name, const std::string &suffix);

}  // namespace zelforge
