// What working out the result list costs at finishing, against the time the
// applier takes for the same package, both measured in the same run on the
// same files: 30 pictures of 12 megapixels (4000 x 3000), one rectangle
// each, default and lossless, with the workers both use by default. For the
// lossless package also the prediction with the splice records finishing
// makes, and the applier's run on them.
//
//   build/bench/bench_finishing [files] [rounds]   (30 and 2 unless given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_package.h"
#include "imagelib/gra.h"
#include "package/content_sums.h"
#include "package/data_file.h"
#include "package/package_files.h"
#include "tests/support/library_path.h"
#include "tests/support/temp_dir.h"
#include "zelfin/engine/entry_passes.h"
#include "zelfin/engine/result_prediction.h"
#include "zelforge/core/splice_making.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Each field starts at 1e9 so the first round's time replaces it through std::min; the two spliced
// fields stay 1e9 on the default route.
struct Timing {
    double predict = 1e9;
    double apply = 1e9;
    double predictSpliced = 1e9;  // lossless only
    double applySpliced = 1e9;
};

// Each round predicts the result list, applies the package with it to a fresh target, and for a
// lossless package also predicts with splice records and applies with them; the best of each over
// the rounds is returned.
Timing TimeRoute(const std::string &root, int files, int rounds, bool lossless, Gra &gra) {
    const std::string folder = root + (lossless ? "/lossless" : "/default");
    bench::MakeFixture(folder, 4000, 3000, files, 1, lossless);
    const std::string package = folder + "/package/";
    platform::TStringList list;
    list.LoadFromFile(package + package::kControlListName);
    std::vector<zelfin::OldFileSource> sources;
    for (int i = 0; i < files; ++i) {
        const std::string path = folder + "/originals/" + bench::FileName(i);
        // Each original's hash is worked out once here, outside the timed loop.
        sources.push_back({bench::FileName(i), path, package::Sha256OfFile(path).value_or("")});
    }
    Timing best;
    package::ContentList results;
    for (int r = 0; r < rounds; ++r) {
        // Interleaved, the best round of each: drift touches both alike.
        const Clock::time_point start = Clock::now();
        // Prediction reads the originals and the package; it writes nothing to the target.
        const zelfin::PredictionResult predicted =
            zelfin::PredictResults({list, package + package::kDataFileName, sources, package}, gra);
        best.predict = std::min(best.predict, Seconds(start));
        if (predicted.verdict != zelfin::PredictionVerdict::Predicted) throw std::runtime_error("prediction failed");
        // The predicted results feed the apply that follows, as finishing would hand them to the
        // applier.
        results = predicted.results;

        // A fresh copy is needed because the previous round's apply rewrote the target's files.
        const std::string target = bench::FreshTargets(folder);
        package::DataFileReader data(package + package::kDataFileName);
        zelfin::ApplySettings settings{target, bench::kPackageQuality, false, 0};
        settings.lossless = lossless;
        settings.results = results;
        const Clock::time_point applyStart = Clock::now();
        if (zelfin::ApplyEntries(list, data, settings, gra) != zelfin::Failure::None)
            throw std::runtime_error("apply failed");
        best.apply = std::min(best.apply, Seconds(applyStart));
        // A default package has no splice step, so the round ends here.
        if (!lossless) continue;

        zelfin::PredictionRequest request{list, package + package::kDataFileName, sources, package};
        // Setting this hook makes the same prediction also produce splice records, which is the
        // extra cost timed here.
        request.makeSplice = zelforge::MakeSplice;
        const Clock::time_point splicedStart = Clock::now();
        const zelfin::PredictionResult spliced = zelfin::PredictResults(request, gra);
        best.predictSpliced = std::min(best.predictSpliced, Seconds(splicedStart));
        // Every file carries one rectangle, so each must get a record; fewer would leave some
        // files spliced and others not, and the timing would mix the two.
        if (spliced.splices.size() != static_cast<size_t>(files)) throw std::runtime_error("a file has no record");
        // A second fresh copy, since the unspliced apply above already rewrote the target.
        const std::string splicedTarget = bench::FreshTargets(folder);
        package::DataFileReader splicedData(package + package::kDataFileName);
        zelfin::ApplySettings splicedSettings{splicedTarget, bench::kPackageQuality, false, 0};
        splicedSettings.lossless = true;
        splicedSettings.results = spliced.results;
        splicedSettings.splices = spliced.splices;
        const Clock::time_point splicedApply = Clock::now();
        if (zelfin::ApplyEntries(list, splicedData, splicedSettings, gra) != zelfin::Failure::None)
            throw std::runtime_error("spliced apply failed");
        best.applySpliced = std::min(best.applySpliced, Seconds(splicedApply));
    }
    // Drops the fixture's pictures and targets before the next route builds its own.
    std::filesystem::remove_all(folder);
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    // A non-numeric argument makes atoi return 0, which the clamp raises to 1.
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    Gra gra;
    if (!gra.LoadFrom(testsupport::DistDir() + "/")) {
        std::fprintf(stderr, "cannot load %s/NVIEWLIB.DLL\n", testsupport::DistDir().c_str());
        return 1;
    }
    testsupport::TempDir root;
    std::printf("%d pictures of 4000 x 3000, one rectangle each, %d workers\n", files,
                zelfin::DefaultWorkerCount());
    for (const bool lossless : {false, true}) {
        const Timing t = TimeRoute(root.path(), files, rounds, lossless, gra);
        std::printf("%-8s  finishing's prediction %6.2f s  applier %6.2f s  ratio %.2f\n",
                    lossless ? "lossless" : "default", t.predict, t.apply, t.predict / t.apply);
        // The spliced prediction is also shown as a multiple of the plain one, so the cost of
        // making records reads directly.
        if (lossless)
            std::printf("spliced   finishing's prediction with records %6.2f s (%.2f x without)  applier %6.3f s\n",
                        t.predictSpliced, t.predictSpliced / t.predict, t.applySpliced);
    }
    return 0;
}
