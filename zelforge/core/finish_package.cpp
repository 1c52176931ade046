#include "zelforge/core/finish_package.h"

#include <utility>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/seal.h"
#include "package/splice_list.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"
#include "zelforge/core/package_page.h"
#include "zelforge/core/texts.h"

namespace zelforge {

namespace {

// The package's own members must survive whatever name the author gave the
// distribution file.
bool NamesAMember(const std::string &fileName) {
    for (const char *member : package::kSealedMembers)
        if (fileName == member) return true;
    return false;
}

bool EndsWithExe(const std::string &name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char &c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".exe";
}

}  // namespace

ApplierSource ApplierSourceFor(const std::string &distributionName, const std::string &toolFolder) {
#if defined(_WIN32)
    // The Windows tool folder holds the Windows applier and library itself:
    // every package made here is for Windows recipients.
    (void)distributionName;
    return {toolFolder, false};
#endif
    if (!EndsWithExe(distributionName)) return {toolFolder, false};
    const std::string windows = toolFolder + "windows/";
    const bool present = platform::IsRegularFile(windows + package::kApplierTemplateName) &&
                         platform::IsRegularFile(windows + package::kImageLibraryName);
    return present ? ApplierSource{windows, false} : ApplierSource{toolFolder, true};
}

std::optional<std::vector<FailedCopy>> FinishPackage(AuthoringVars &vars, const std::string &toolFolder,
                                                     const package::ContentList &results,
                                                     const package::SpliceList &splices) {
    if (!vars.DataFile) return std::nullopt;
    const std::string listPath = vars.PackageFolder + package::kControlListName;
    vars.ControlList.SaveToFile(listPath);
    // The package is still open until both lists are in: a control list left
    // in the folder would outlive a cancel, and with the data file make a
    // package without its lists.
    std::vector<std::string> written{listPath};
    using Member = std::pair<const char *, const package::ContentList *>;
    for (const auto &[name, list] : {Member{package::kContentListName, &vars.ContentSums},
                                     Member{package::kResultListName, &results}}) {
        const std::string bytes = package::FormatContentList(*list);
        const std::string path = vars.PackageFolder + name;
        if (!platform::WriteWholeFile(path, bytes.data(), bytes.size())) {
            for (const std::string &done : written) platform::DeleteFile(done);
            throw platform::FileCreateError(path);
        }
        written.push_back(path);
    }
    // A record list left from an earlier package in this folder would be
    // sealed with this one and refused by every file it names.
    const std::string splicePath = vars.PackageFolder + package::kSpliceListName;
    platform::DeleteFile(splicePath);
    if (!splices.empty()) {
        const std::vector<uint8_t> bytes = package::FormatSpliceList(splices);
        if (!platform::WriteWholeFile(splicePath, bytes.data(), bytes.size())) {
            for (const std::string &done : written) platform::DeleteFile(done);
            throw platform::FileCreateError(splicePath);
        }
    }
    vars.DataFile->Close();
    vars.DataFile.reset();

    std::vector<FailedCopy> failed;
    const std::string source =
        ApplierSourceFor(platform::ExtractFileName(vars.DistributionPath), toolFolder).folder;
    const FailedCopy applier{source + package::kApplierTemplateName, vars.DistributionPath};
    const bool applierCopied = !NamesAMember(platform::ExtractFileName(applier.to)) &&
                               platform::CopyFileOverwrite(applier.from, applier.to);
    const FailedCopy library{source + package::kImageLibraryName,
                             vars.PackageFolder + package::kImageLibraryName};
    if (!platform::CopyFileOverwrite(library.from, library.to)) failed.push_back(library);
    // Last, once every other member is in place: the applier vouches for
    // them. An applier whose seal could not be written is not handed out
    // unsealed as if it were sealed.
    const std::optional<package::Seal> seal = package::SealOfFolder(vars.PackageFolder);
    const bool sealed = applierCopied && seal &&
                        package::WriteSealInto(vars.DistributionPath, *seal) != package::SealWrite::Failed;
    if (!sealed) {
        if (applierCopied) platform::DeleteFile(applier.to);
        failed.insert(failed.begin(), applier);
    }
    // The page carries the same seal. One left by an earlier package here
    // would vouch for other members: it goes whatever happens next.
    platform::DeleteFile(vars.PackageFolder + package::kPageName);
    const std::string prompt =
        vars.ControlList.Count() > package::kPromptTitleLine ? vars.ControlList[package::kPromptTitleLine] : "";
    if (seal && WritePackagePage(toolFolder, vars.PackageFolder, *seal, prompt) == PageWrite::Failed)
        failed.push_back({toolFolder + package::kPageName, vars.PackageFolder + package::kPageName});
    vars.PackageFinished = true;
    return failed;
}

std::string CompletionText(const std::string &distributionName, bool windowsMissing, bool withSplices,
                           bool withPage) {
    std::string text = texts::kListBullet + distributionName;
    // The content list travels with the other members: without it the
    // recipient's applier can check sizes only.
    for (const char *member : {package::kDataFileName, package::kControlListName, package::kContentListName,
                               package::kResultListName, package::kImageLibraryName})
        text += std::string("\n") + texts::kListBullet + member;
    if (withSplices) text += std::string("\n") + texts::kListBullet + package::kSpliceListName;
    if (withPage) text += std::string("\n") + texts::kListBullet + package::kPageName;
    text += std::string("\n") + texts::kCompletionLastLine;
    if (windowsMissing) text += std::string("\n\n") + texts::kNoWindowsApplier;
    return text;
}

std::string CopyFailureText(const std::vector<FailedCopy> &failed) {
    std::string text = texts::kCopyFailedHead;
    for (const FailedCopy &copy : failed) text += "\n" + copy.from + " → " + copy.to;
    return text + "\n" + texts::kCopyFailedTail;
}

void CancelPackage(AuthoringVars &vars) {
    if (!vars.DataFile) return;
    vars.DataFile->Close();
    vars.DataFile.reset();
    platform::DeleteFile(vars.PackageFolder + package::kDataFileName);
}

}  // namespace zelforge
