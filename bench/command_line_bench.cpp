// The applier's command line, as a recipient's script runs it, against the
// single-thread floor of the work it must do, measured in the same run: one
// libjpeg-turbo decode + one encode per file (no working file), summed over
// the files; for the default package and one that asks for lossless
// patching. A ratio below 1 means the workers do the files faster than one
// core could even decode and encode them. The child's peak resident memory
// is reported too.
//
//   build/bench/bench_command_line [rounds]      (3 rounds unless given)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/bench_package.h"
#include "bench/child_run.h"
#include "bench/pipeline_floor.h"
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

void TimeOneSize(const std::string &root, int width, int height, int files, int rounds, bool lossless) {
    const std::string folder =
        root + "/" + std::to_string(width) + "x" + std::to_string(height) + (lossless ? "-lossless" : "");
    bench::MakeFixture(folder, width, height, files, 1, lossless);
    const std::string dist = testsupport::DistDir() + "/";
    const std::string program = folder + "/package/patch.exe";
    fs::copy_file(dist + "zelfin", program);
    fs::copy_file(dist + "NVIEWLIB.DLL", folder + "/package/NVIEWLIB.DLL");

    PipelineFloor floor;
    double best = 1e9, floorBest = 1e9;
    long peak = 0;
    // Interleaved, best of each: drift of the machine touches both alike.
    for (int r = 0; r < rounds; ++r) {
        floorBest = std::min(floorBest, FloorSeconds(folder, files, floor));
        const bench::ChildRun run = RunApplier(program, bench::FreshTargets(folder));
        best = std::min(best, run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    std::printf("%5d x %-5d %2d entries %-8s  command line %7.1f ms  single-thread decode+encode floor %7.1f ms  "
                "ratio %.2f  peak %.0f MiB\n",
                width, height, files, lossless ? "lossless" : "default", best * 1e3, floorBest * 1e3, best / floorBest,
                static_cast<double>(peak) / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try {
        testsupport::TempDir temp;
        std::printf("cores %u, workers min(cores, 4) = %u\n", std::thread::hardware_concurrency(),
                    std::min(std::max(std::thread::hardware_concurrency(), 1u), 4u));
        for (bool lossless : {false, true}) {
            TimeOneSize(temp.path(), 1920, 1080, 16, rounds, lossless);
            TimeOneSize(temp.path(), 4000, 3000, 8, rounds, lossless);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_command_line: %s\n", e.what());
        return 1;
    }
    return 0;
}
