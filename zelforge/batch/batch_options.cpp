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

const char *BatchUsage() { return texts::kBatchUsage; }

}  // namespace zelforge
