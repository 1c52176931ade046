/*
 * Makes the web applier's page for one package. FillPage finds the template's seal block by the
 * hex of its magic and the prompt marker, each of which must occur exactly once. It puts in the
 * real seal block's hex and the HTML-escaped prompt. WritePackagePage reads the template from the
 * tool folder and converts the code page 932 prompt to UTF-8. It fills the page and writes it to
 * the package folder, deleting the page again on any failure.
 */
#include "zelforge/core/package_page.h"

#include <string_view>

#include "package/package_files.h"
#include "package/sha256.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "zelforge/core/html_text.h"

namespace zelforge {

namespace {

constexpr const char *kPromptMark = "<!--zelfin-prompt-->";

// Where the only occurrence of what is, or npos when it is absent or there
// more than once.
size_t FindOnce(const std::string &text, const std::string &what) {
    const size_t at = text.find(what);
    // A second occurrence would make the place ambiguous, so it counts as absent.
    if (at == std::string::npos || text.find(what, at + 1) != std::string::npos) return std::string::npos;
    return at;
}

}  // namespace

std::optional<std::string> FillPage(const std::string &page, const std::vector<uint8_t> &sealBlock,
                                    const std::string &promptUtf8) {
    if (sealBlock.size() != package::kSealBlockSize) return std::nullopt;
    const std::string magic = ZEL_SEAL_MAGIC;
    const std::string magicHex =
        package::ToLowerHex(reinterpret_cast<const unsigned char *>(magic.data()), magic.size());
    const size_t seal = FindOnce(page, magicHex);
    // The whole block's hex must follow from the magic on, and all of it must be lower-case hex
    // digits, before it is overwritten.
    if (seal == std::string::npos || page.size() - seal < package::kSealBlockSize * 2) return std::nullopt;
    for (size_t i = seal; i < seal + package::kSealBlockSize * 2; ++i)
        if (std::string_view("0123456789abcdef").find(page[i]) == std::string_view::npos) return std::nullopt;
    std::string filled = page;
    filled.replace(seal, package::kSealBlockSize * 2, package::ToLowerHex(sealBlock.data(), sealBlock.size()));
    const size_t prompt = FindOnce(filled, kPromptMark);
    if (prompt == std::string::npos) return std::nullopt;
    filled.replace(prompt, std::string(kPromptMark).size(), HtmlEscaped(promptUtf8));
    return filled;
}

PageWrite WritePackagePage(const std::string &toolFolder, const std::string &packageFolder,
                           const package::Seal &seal, const std::string &promptCp932) {
    const std::string templatePath = toolFolder + package::kPageName;
    // A missing template means a build without the web applier; NoTemplate is returned and nothing
    // is written.
    if (!platform::IsRegularFile(templatePath)) return PageWrite::NoTemplate;
    const std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(templatePath);
    if (!bytes) return PageWrite::Failed;
    const std::optional<std::string> page = FillPage(std::string(bytes->begin(), bytes->end()),
                                                     package::FormatSeal(seal),
                                                     platform::Cp932ToUtf8ForDisplay(promptCp932));
    const std::string path = packageFolder + package::kPageName;
    if (!page || !platform::WriteWholeFile(path, page->data(), page->size())) {
        // Removes whatever a failed write may have left, so Failed never leaves a page behind.
        platform::DeleteFile(path);
        return PageWrite::Failed;
    }
    return PageWrite::Written;
}

}  // namespace zelforge
