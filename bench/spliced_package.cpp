/*
 * Finishes a benchmark package. It reads the package's control list, hashes each original file,
 * asks PredictResults, with gra, for the results and splice records, then writes the content,
 * result and splice lists into the package folder.
 */
#include "bench/spliced_package.h"

#include <stdexcept>

#include "bench/bench_package.h"
#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/splice_list.h"
#include "platform/file.h"
#include "platform/string_list.h"
#include "zelfin/engine/result_prediction.h"
#include "zelforge/core/splice_making.h"

namespace bench {

int AddResultsAndSplices(const std::string &folder, int files, const Gra &gra) {
    const std::string package = folder + "/package/";
    platform::TStringList list;
    list.LoadFromFile(package + package::kControlListName);
    zelfin::PredictionRequest request{list, package + package::kDataFileName, {}, package};
    // Splice records are built by the authoring tool's own routine, so the output matches what
    // that tool would write.
    request.makeSplice = zelforge::MakeSplice;
    package::ContentList sums;
    for (int i = 0; i < files; ++i) {
        const std::string path = folder + "/originals/" + FileName(i);
        // Each hash goes both into the content list and into the request's old-file entry, so the
        // two stay in step.
        const std::optional<std::string> hash = package::Sha256OfFile(path);
        if (!hash) throw std::runtime_error("cannot read " + path);
        package::AddContentSum(sums, FileName(i), *hash);
        request.oldFiles.push_back({FileName(i), path, *hash});
    }
    const zelfin::PredictionResult predicted = zelfin::PredictResults(request, gra);
    // Any verdict other than Predicted leaves the package without lists and ends with an
    // exception.
    if (predicted.verdict != zelfin::PredictionVerdict::Predicted) throw std::runtime_error("no results");
    const std::string sumText = package::FormatContentList(sums);
    const std::string resultText = package::FormatContentList(predicted.results);
    const std::vector<uint8_t> splices = package::FormatSpliceList(predicted.splices);
    // The writes short-circuit, so a failed write skips the lists after it.
    if (!platform::WriteWholeFile(package + package::kContentListName, sumText.data(), sumText.size()) ||
        !platform::WriteWholeFile(package + package::kResultListName, resultText.data(), resultText.size()) ||
        !platform::WriteWholeFile(package + package::kSpliceListName, splices.data(), splices.size()))
        throw std::runtime_error("cannot write the package's lists");
    // The count lets callers check that every file got a splice record.
    return static_cast<int>(predicted.splices.size());
}

}  // namespace bench
