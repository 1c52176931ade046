#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/seal.h"

namespace zelforge {

// The page template (the tool folder's zelfin.html, as the web build
// assembled it) made into one package's page: the seal block it carries
// (kept as hex: the empty block's hex occurs exactly once, in its element)
// replaced by sealBlock, and the folder question shown as its instruction
// (promptUtf8, escaped for HTML, where the template marks it). nullopt
// when the template lacks either place or the block is not kSealBlockSize
// bytes.
[[nodiscard]] std::optional<std::string> FillPage(const std::string &page, const std::vector<uint8_t> &sealBlock,
                                                  const std::string &promptUtf8);

enum class PageWrite {
    Written,
    NoTemplate,  // the tool folder has no page (a build without the web applier): none is written
    Failed,      // the template is unusable or the page could not be written: none is left behind
};

// Writes packageFolder + kPageName from toolFolder's template, with seal
// and the folder question (header line 0, code page 932).
[[nodiscard]] PageWrite WritePackagePage(const std::string &toolFolder, const std::string &packageFolder,
                                         const package::Seal &seal, const std::string &promptCp932);

}  // namespace zelforge
