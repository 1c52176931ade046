/*
 * Pairs each old .jpg picture with its new counterpart by listing both folders' regular files in
 * byte order. A new file matches by identical name first, or else by the same base name with the
 * best-ranked image extension. New files that no old file took are returned apart.
 */
#include "zelforge/batch/batch_pairs.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <map>
#include <set>
#include <sys/stat.h>

namespace zelforge {

namespace {

std::string Lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Join(const std::string &folder, const std::string &name) {
    // A trailing slash is not doubled, and an empty folder gives the bare name.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Regular files only (symbolic links followed), sorted by bytes.
std::vector<std::string> RegularFiles(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (stat(Join(folder, name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

constexpr const char *kNewExtensions[] = {".png", ".bmp", ".gif", ".jpg", ".jpeg"};

}  // namespace

bool EndsWithNoCase(const std::string &name, const std::string &suffix) {
    // The strict > means the suffix alone does not count: ".jpg" is not a .jpg name, while "a.JPG"
    // is.
    return name.size() > suffix.size() && Lower(name.substr(name.size() - suffix.size())) == suffix;
}

FolderPairing PairFolders(const std::string &oldFolder, const std::string &newFolder) {
    FolderPairing result;
    const std::vector<std::string> newNames = RegularFiles(newFolder);
    const std::set<std::string> newSet(newNames.begin(), newNames.end());
    // Base name -> (extension rank -> name), for the fallback.
    std::map<std::string, std::map<int, std::string>> byBase;
    for (const std::string &name : newNames) {
        for (int rank = 0; rank < static_cast<int>(std::size(kNewExtensions)); ++rank) {
            const std::string ext = kNewExtensions[rank];
            if (!EndsWithNoCase(name, ext)) continue;
            // Only the first fitting extension counts. emplace keeps the first name per base and
            // rank, so of "a.PNG" and "a.png" the byte-earlier "a.PNG" stays.
            byBase[name.substr(0, name.size() - ext.size())].emplace(rank, name);
            break;
        }
    }
    std::set<std::string> claimed;
    for (const std::string &name : RegularFiles(oldFolder)) {
        if (!EndsWithNoCase(name, ".jpg")) continue;
        std::string match;
        if (newSet.count(name)) {
            match = name;
        } else if (auto found = byBase.find(name.substr(0, name.size() - 4)); found != byBase.end()) {
            // The lowest rank wins: with "x.png" and "x.jpg" both present, old "x.JPG" gets
            // "x.png". Bases compare by exact bytes.
            match = found->second.begin()->second;
        }
        if (match.empty()) continue;
        // claimed only decides newAlone; it does not stop another old file from matching the same
        // new one.
        claimed.insert(match);
        result.pairs.push_back({name, Join(oldFolder, name), Join(newFolder, match)});
    }
    for (const std::string &name : newNames)
        if (!claimed.count(name)) result.newAlone.push_back(name);
    return result;
}

}  // namespace zelforge
