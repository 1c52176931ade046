/*
 * Parses the words that follow the program name for batch mode, and builds the usage, version and
 * no-display texts. ParseBatchOptions needs --auto first and treats any word not starting with --
 * as a folder. An option that takes a value consumes the next word. Parsing fails on a repeated,
 * unknown, conflicting or valueless option, or on a folder count other than three.
 */
#include "zelforge/batch/batch_options.h"

#include <set>

#include "zelforge/core/texts.h"

#ifndef ZEL_VERSION
// Builds without a defined version report "unknown".
#define ZEL_VERSION "unknown"
#endif

namespace zelforge {

namespace {

std::string WithProgramName(std::string text, const std::string &programName) {
    static const std::string kToken = "{program}";
    // Each search resumes after the inserted name, so a name containing the token is not replaced
    // again; e.g. "{program} -h {program}" with "zf" becomes "zf -h zf".
    for (size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, at + programName.size()))
        text.replace(at, kToken.size(), programName);
    return text;
}

}  // namespace

std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string> &args, std::string *problem) {
    const auto refuse = [problem](const char *japanese, const char *english, const std::string &word) {
        // The line pairs each language with the offending word: the Japanese text and the word, "
        // / ", then the English text and the word.
        if (problem != nullptr) *problem = japanese + word + " / " + english + word;
        return std::nullopt;
    };
    // Without --auto first there is nothing to parse, and problem is left untouched.
    if (args.empty() || args[0] != "--auto") return std::nullopt;
    BatchOptions options;
    options.quality = std::to_string(texts::kDefaultPackageQuality);
    options.title = texts::kDefaultFolderPrompt;
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &word = args[i];
        // A lone "-" or any word without a leading "--" counts as a folder, so "-x" is a folder
        // name.
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            folders.push_back(word);
            continue;
        }
        // seen holds only option words, never values, so "--quality 5 --quality 6" fails at the
        // second even though both have values.
        if (!seen.insert(word).second) return refuse(texts::kOptionTwiceJa, texts::kOptionTwiceEn, word);
        const bool takesValue =
            word == "--quality" || word == "--block-jpeg" || word == "--title" || word == "--report";
        // A value option as the last word fails; otherwise the next word is taken whatever it is,
        // e.g. "--title --report" sets the title to "--report".
        if (takesValue && i + 1 >= args.size()) return refuse(texts::kMissingValueJa, texts::kMissingValueEn, word);
        if (word == "--quality")
            options.quality = args[++i];
        else if (word == "--block-jpeg")
            options.blockJpeg = args[++i];
        else if (word == "--title")
            options.title = args[++i];
        else if (word == "--report")
            options.reportFile = args[++i];
        else if (word == "--no-backup")
            options.backup = false;
        else if (word == "--lossless" || word == "--reencode") {
            // The one mode a package has: both words at once contradict.
            if (seen.count(word == "--lossless" ? "--reencode" : "--lossless") != 0)
                return refuse(texts::kConflictingOptionJa, texts::kConflictingOptionEn, word);
            options.lossless = word == "--lossless";
        }
        else
            return refuse(texts::kUnknownOptionJa, texts::kUnknownOptionEn, word);
    }
    // With four or more folders, the fourth is named as unexpected; fewer than three gets the
    // count message instead.
    if (folders.size() > 3) return refuse(texts::kUnexpectedWordJa, texts::kUnexpectedWordEn, folders[3]);
    if (folders.size() != 3) {
        if (problem != nullptr) *problem = std::string(texts::kWrongFolderCountJa) + " / " + texts::kWrongFolderCountEn;
        return std::nullopt;
    }
    options.oldFolder = folders[0];
    options.newFolder = folders[1];
    options.distributionFile = folders[2];
    return options;
}

std::string BatchUsage(const std::string &programName) { return WithProgramName(texts::kBatchUsage, programName); }

std::string VersionText(const std::string &programName) {
    return programName + " (zelforge) " + ZEL_VERSION + "\n";
}

std::string NoDisplayText(const std::string &programName) { return WithProgramName(texts::kNoDisplay, programName); }

}  // namespace zelforge
