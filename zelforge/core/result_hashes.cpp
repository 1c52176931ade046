/*
 * Builds a prediction request from the open package's authoring state, runs zelfin::PredictResults
 * on it, and turns a failed prediction into the text shown to the user. PredictPackageResults
 * pairs each recorded content sum with the path its old file was recorded at.
 * PredictionFailureText reads the verdict that call returns.
 */
#include "zelforge/core/result_hashes.h"

#include "package/package_files.h"
#include "zelforge/core/splice_making.h"
#include "zelforge/core/texts.h"

namespace zelforge {

zelfin::PredictionResult PredictPackageResults(const AuthoringVars &vars, const Gra &gra,
                                               zelfin::ApplyObserver *observer) {
    zelfin::PredictionRequest request{vars.ControlList, vars.PackageFolder + package::kDataFileName, {},
                                      vars.PackageFolder};
    for (const package::ContentSum &sum : vars.ContentSums) {
        const auto path = vars.OldFilePaths.find(sum.name);
        // A sum whose name has no recorded path still gets an entry, with an empty path in it.
        request.oldFiles.push_back({sum.name, path == vars.OldFilePaths.end() ? std::string() : path->second,
                                    sum.hash});
    }
    request.makeSplice = MakeSplice;
    return zelfin::PredictResults(request, gra, observer);
}

std::string PredictionFailureText(const zelfin::PredictionResult &result) {
    using zelfin::PredictionVerdict;
    switch (result.verdict) {
    case PredictionVerdict::OldFileChanged: return result.file + texts::kResultOldFileChangedSuffix;
    case PredictionVerdict::OldFileMissing: return result.file + texts::kResultOldFileMissingSuffix;
    case PredictionVerdict::Failed: {
        std::string text = result.file + texts::kResultFailedSuffix;
        const std::string problem = zelfin::ProblemLine(result.report);
        // The report's problem line is added only when there is one, between the file line and the
        // closing line.
        if (!problem.empty()) text += "\n" + problem;
        return text + "\n" + texts::kPackageNotWritten;
    }
    case PredictionVerdict::Predicted:
    case PredictionVerdict::Cancelled: break;
    }
    return std::string();
}

}  // namespace zelforge
