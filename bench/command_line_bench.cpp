// The applier's command line, as a recipient's script runs it, against the
// single-thread floor of the work it must do, measured in the same run: one
// libjpeg-turbo decode + one encode per file (no working file), summed over
// the files; for the default package, one that asks for lossless patching,
// and a lossless one with the lists and splice records finishing writes
// (the applier splices, checking each old file's hash first). A ratio below
// 1 means the workers do the files faster than one core could even decode
// and encode them. The child's peak resident memory is reported too.
//
//   build/bench/bench_command_line [rounds]          (3 rounds unless given)
//   build/bench/bench_command_line rounds spliced  the spliced packages only

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_package.h"
#include "bench/child_run.h"
#include "bench/pipeline_floor.h"
#include "bench/spliced_package.h"
#include "imagelib/gra.h"
#include "tests/support/library_path.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the applier copied beside the package on target, and waits.
bench::ChildRun RunApplier(const std::string &program, const std::string &target) {
    const bench::ChildRun run = bench::RunChild({program, "--folder", target});
    if (run.status != 0) throw std::runtime_error("the applier failed");
    return run;
}

double FloorSeconds(const std::string &folder, int files, PipelineFloor &floor) {
    const std::string target = bench::FreshTargets(folder);
    double total = 0;
    for (int i = 0; i < files; ++i) {
        const std::string path = target + bench::FileName(i);
        total += floor.Run(path, target + "unused.bmp", path, bench::kPackageQuality, false);
    }
    return total;
}

// How the package asks for its pictures to be made: re-encoded whole,
// patched losslessly by the library, or (a lossless package as our
// finishing leaves it, with its lists and splice records) spliced.
enum class Route { Default, Lossless, Spliced };

const char *RouteName(Route route) {
    switch (route) {
    case Route::Default: return "default";
    case Route::Lossless: return "lossless";
    case Route::Spliced: return "spliced";
    }
    return "";
}

void TimeOneSize(const std::string &root, int width, int height, int files, int rounds, Route route, const Gra &gra) {
    const std::string folder =
        root + "/" + std::to_string(width) + "x" + std::to_string(height) + "-" + RouteName(route);
    bench::MakeFixture(folder, width, height, files, 1, route != Route::Default);
    if (route == Route::Spliced && bench::AddResultsAndSplices(folder, files, gra) != files)
        throw std::runtime_error("a file got no splice record");
    const std::string dist = testsupport::DistDir() + "/";
    const std::string program = folder + "/package/patch.exe";
    fs::copy_file(dist + "zelfin", program);
    fs::copy_file(dist + "NVIEWLIB.DLL", folder + "/package/NVIEWLIB.DLL");

    PipelineFloor floor;
    std::vector<double> runs, floors;
    long peak = 0;
    // Interleaved: drift of the machine touches both alike. Best and median
    // of each.
    for (int r = 0; r < rounds; ++r) {
        floors.push_back(FloorSeconds(folder, files, floor));
        const bench::ChildRun run = RunApplier(program, bench::FreshTargets(folder));
        runs.push_back(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    std::sort(runs.begin(), runs.end());
    std::sort(floors.begin(), floors.end());
    const double best = runs.front(), floorBest = floors.front();
    const double median = runs[runs.size() / 2], floorMedian = floors[floors.size() / 2];
    std::printf("%5d x %-5d %2d entries %-8s  command line %7.1f ms  single-thread decode+encode floor %7.1f ms  "
                "ratio %.3f (medians %.1f / %.1f ms: %.3f)  peak %.0f MiB\n",
                width, height, files, RouteName(route), best * 1e3, floorBest * 1e3, best / floorBest, median * 1e3,
                floorMedian * 1e3, median / floorMedian, static_cast<double>(peak) / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try {
        testsupport::TempDir temp;
        std::printf("cores %u, workers min(cores, 4) = %u\n", std::thread::hardware_concurrency(),
                    std::min(std::max(std::thread::hardware_concurrency(), 1u), 4u));
        Gra gra;
        if (!gra.LoadFrom(testsupport::DistDir() + "/")) throw std::runtime_error("no NVIEWLIB.DLL in the build");
        const bool splicedOnly = argc > 2 && std::string(argv[2]) == "spliced";
        for (const Route route : {Route::Default, Route::Lossless, Route::Spliced}) {
            if (splicedOnly && route != Route::Spliced) continue;
            TimeOneSize(temp.path(), 1920, 1080, 16, rounds, route, gra);
            TimeOneSize(temp.path(), 4000, 3000, 8, rounds, route, gra);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_command_line: %s\n", e.what());
        return 1;
    }
    return 0;
}
