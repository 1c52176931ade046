#include "zelforge/batch/batch_options.h"

#include <set>

#include "zelforge/core/texts.h"

namespace zelforge {

std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string> &args) {
    if (args.empty() || args[0] != "--auto") return std::nullopt;
    BatchOptions options;
    options.quality = std::to_string(texts::kDefaultPackageQuality);
    options.title = texts::kDefaultFolderPrompt;
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &word = args[i];
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            folders.push_back(word);
            continue;
        }
        if (!seen.insert(word).second) return std::nullopt;
        const bool takesValue = word == "--quality" || word == "--block-jpeg" || word == "--title";
        if (takesValue && i + 1 >= args.size()) return std::nullopt;
        if (word == "--quality")
            options.quality = args[++i];
        else if (word == "--block-jpeg")
            options.blockJpeg = args[++i];
        else if (word == "--title")
            options.title = args[++i];
        else if (word == "--no-backup")
            options.backup = false;
        else if (word == "--lossless")
            options.lossless = true;
        else
            return std::nullopt;
    }
    if (folders.size() != 3) return std::nullopt;
    options.oldFolder = folders[0];
    options.newFolder = folders[1];
    options.distributionFile = folders[2];
    return options;
}

const char *BatchUsage() {
    return "使い方 / Usage:\n"
           "  zelforge --auto OLD_DIR NEW_DIR DIST_FILE [--quality N] [--block-jpeg N] [--no-backup]\n"
           "           [--title TEXT] [--lossless]\n"
           "Pairs every *.jpg of OLD_DIR with the picture of the same name (or the same base name\n"
           "and .png .bmp .gif .jpg .jpeg) in NEW_DIR, finds the changed rectangles and makes the\n"
           "package DIST_FILE with zelfin.dat, zelfin.ini, zelfin.sum and NVIEWLIB.DLL beside it.\n"
           "  --quality N      JPEG quality the applier saves with (1-100, default 94)\n"
           "  --block-jpeg N   store rectangles as JPEG of quality N instead of BMP\n"
           "  --no-backup      the applier keeps no backups\n"
           "  --title TEXT     the applier's folder prompt\n"
           "  --lossless       ask the applier for the lossless patch\n"
           "Exit status: 0 package made, 1 nothing changed (no package), 2 failure (nothing left\n"
           "half-written), 64 usage error.\n";
}

}  // namespace zelforge
