#pragma once
#include <optional>
#include <string>
#include <vector>

#include "package/seal.h"
#include "zelforge/core/authoring_vars.h"

namespace zelforge {

struct FailedCopy {
    std::string from;
    std::string to;
};

// Where the applier template and the library of a package come from. A
// distribution file whose name ends in ".exe" (any case) is for Windows
// recipients: the Windows applier and NVIEWLIB.DLL from toolFolder +
// "windows/", when the Windows build has put them there. Any other name, and
// ".exe" without a Windows build (windowsMissing: the author is told), takes
// the tool folder's own. The Windows tool's own folder is the Windows build:
// there every name takes the tool folder's.
struct ApplierSource {
    std::string folder;  // '/'-terminated
    bool windowsMissing = false;
};
[[nodiscard]] ApplierSource ApplierSourceFor(const std::string &distributionName, const std::string &toolFolder);

// Finishing a package the author confirmed, with the applier template
// "zelfin.exx" and "NVIEWLIB.DLL" taken from ApplierSourceFor's folder.
//
// The control list is saved as "zelfin.ini" first, then the content list
// (ContentSums) as "zelfin.sum", results (PredictPackageResults) as
// "zelfin.result" and, when there are any, splices as "zelfin.splice" (a
// record list of an earlier package there is removed): when any fails the platform's FileCreateError is thrown
// before anything else happened (the lists already saved are deleted
// again), so the data file is still open, the folder holds no control list,
// and the author can go on, finish again or cancel.
// Then the data file is closed, the template is copied to the distribution
// file (keeping its executable bit) and the library into the package folder,
// the distribution file is sealed with the SHA-256 of every member in the
// package folder (a template without a seal block is left as it is), the web applier's page is written with the same
// seal when the tool folder has its template (WritePackagePage; a page that
// cannot be written counts as a failed copy), and PackageFinished is set. The copies that failed
// are returned, for the author to be told instead of a completion message;
// a distribution file named like a package member is never copied over that
// member, and one whose seal could not be written is removed and counted
// as a failed copy. Empty, with nothing done, when no package is open.
[[nodiscard]] std::optional<std::vector<FailedCopy>> FinishPackage(AuthoringVars &vars,
                                                                   const std::string &toolFolder,
                                                                   const package::ContentList &results,
                                                                   const package::SpliceList &splices = {});

// The completion message: the files to distribute, one a line.
// distributionName is the distribution file's name without its folder. With
// windowsMissing, a last line says the package got this system's applier
// although its name is for Windows.
// With withSplices, the list ends with the splice records, and with
// withPage, after them, the web applier's page.
[[nodiscard]] std::string CompletionText(const std::string &distributionName, bool windowsMissing = false,
                                         bool withSplices = false, bool withPage = false);

// The message instead of the completion one when copies failed.
[[nodiscard]] std::string CopyFailureText(const std::vector<FailedCopy> &failed);

// A confirmed cancel: closes the data file this package created and deletes
// it; the control list is never saved. Nothing when no package is open.
void CancelPackage(AuthoringVars &vars);

}  // namespace zelforge
