#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zelforge {

// zelforge --auto OLD_DIR NEW_DIR DIST_FILE [--quality N] [--block-jpeg N]
//          [--no-backup] [--title TEXT] [--reencode | --lossless] [--report FILE]
struct BatchOptions {
    std::string oldFolder;
    std::string newFolder;
    std::string distributionFile;
    std::string quality;                   // header line 1, as typed; default 94
    std::optional<std::string> blockJpeg;  // rectangles as JPEG at this quality; BMP without
    bool backup = true;
    std::string title;  // header line 0, UTF-8; default the settings dialog's prompt
    bool lossless = true;  // --reencode asks for the designed re-encode
    std::string reportFile;  // the review page to write; empty for none
};

// args are the words after the program name, starting with "--auto".
// Empty for anything else: a missing or extra folder argument, an unknown
// option, an option without its value, an option given twice; then problem,
// when given, receives one line saying which, in Japanese and English. The
// numbers are checked later, with the settings dialog's own rules.
[[nodiscard]] std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string> &args,
                                                            std::string *problem = nullptr);

// The usage text, both languages, with the program's own name (no folder).
[[nodiscard]] std::string BatchUsage(const std::string &programName = "zelforge");

// "--version": the program's name, the tool it is, and the version.
[[nodiscard]] std::string VersionText(const std::string &programName);

// The windows were asked for but there is no display (two lines).
[[nodiscard]] std::string NoDisplayText(const std::string &programName);

}  // namespace zelforge
