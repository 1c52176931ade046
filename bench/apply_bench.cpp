// Time per applied entry against the floor of the work it must do, measured
// in the same run; and peak memory against the number of entries.
//
//   build/bench/bench_apply [rounds]          (3 rounds unless given)
//   build/bench/bench_apply rounds spliced    the spliced route only, medians
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_package.h"
#include "bench/pipeline_floor.h"
#include "bench/spliced_package.h"
#include "imagelib/gra.h"
#include "package/data_file.h"
#include "package/package_files.h"
#include "package/scramble.h"
#include "package/sha256.h"
#include "package/splice_list.h"
#include "platform/file.h"
#include "platform/allocator.h"
#include "platform/bitmap.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"
#include "tests/support/picture.h"
#include "tests/support/process_memory.h"
#include "tests/support/temp_dir.h"
#include "zelfin/engine/entry_passes.h"
#include "zelfin/engine/scan_splicing.h"

namespace fs = std::filesystem;

namespace {

using bench::FileName;
using bench::FreshTargets;
using bench::kPackageQuality;
using bench::MakeFixture;

// How the package is applied: re-encoded whole, patched losslessly by the
// library, or spliced from its records (the new pictures' flush left out,
// as the target asks: splicing is otherwise all in memory).
enum class Route { Default, Lossless, Spliced };

double ApplySeconds(const std::string &folder, Gra &gra, Route route = Route::Default) {
    const std::string target = FreshTargets(folder);
    platform::TStringList list;
    list.LoadFromFile(folder + "/package/" + package::kControlListName);
    package::DataFileReader data(folder + "/package/" + package::kDataFileName);
    zelfin::ApplySettings settings{target, kPackageQuality, false, 1};
    settings.lossless = route != Route::Default;
    if (route == Route::Spliced) {
        settings.results = package::ParseContentList(
            testsupport::ReadFileString(folder + "/package/" + package::kResultListName));
        settings.splices = *package::ReadSpliceListFile(folder + "/package/" + package::kSpliceListName);
        settings.flushFile = [](const std::string &) { return true; };
    }
    const auto start = std::chrono::steady_clock::now();
    // One worker: this benchmark measures the pipeline per entry.
    const zelfin::Failure failure = zelfin::ApplyEntries(list, data, settings, gra);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failure != zelfin::Failure::None) throw std::runtime_error("apply failed");
    return seconds;
}

double FloorSeconds(const std::string &folder, int files, bool withWorkingFile, PipelineFloor &floor) {
    const std::string target = FreshTargets(folder);
    double total = 0;
    for (int i = 0; i < files; ++i) {
        total += floor.Run(target + FileName(i), target + "tmp.bmp", target + FileName(i), kPackageQuality,
                           withWorkingFile);
    }
    fs::remove(target + "tmp.bmp");
    return total;
}

void TimeOneSize(const std::string &root, int width, int height, int files, int rounds, Gra &gra) {
    const std::string folder = root + "/" + std::to_string(width) + "x" + std::to_string(height);
    MakeFixture(folder, width, height, files, 1);
    PipelineFloor floor;
    double apply = 1e9, lossless = 1e9, pipeline = 1e9, plain = 1e9;
    // Interleaved so that drift of the machine touches all three alike; the
    // best round of each is the least disturbed one.
    for (int r = 0; r < rounds; ++r) {
        pipeline = std::min(pipeline, FloorSeconds(folder, files, true, floor) / files);
        apply = std::min(apply, ApplySeconds(folder, gra) / files);
        lossless = std::min(lossless, ApplySeconds(folder, gra, Route::Lossless) / files);
        plain = std::min(plain, FloorSeconds(folder, files, false, floor) / files);
    }
    std::printf("%5d x %-5d  apply %7.1f ms/entry  pipeline floor %7.1f ms  plain floor %7.1f ms  "
                "ratio to pipeline floor %.2f  ratio to plain floor %.2f\n",
                width, height, apply * 1e3, pipeline * 1e3, plain * 1e3, apply / pipeline, apply / plain);
    std::printf("%5d x %-5d  lossless %5.1f ms/entry  ratio to plain floor %.2f\n", width, height, lossless * 1e3,
                lossless / plain);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The spliced route against the plain floor, medians of rounds, and where
// its time goes: each step of it timed alone on the same files.
void TimeSpliced(const std::string &root, int width, int height, int files, int rounds, Gra &gra) {
    const std::string folder = root + "/" + std::to_string(width) + "x" + std::to_string(height) + "-spliced";
    MakeFixture(folder, width, height, files, 1, true);
    const int spliced = bench::AddResultsAndSplices(folder, files, gra);
    const package::SpliceList splices =
        *package::ReadSpliceListFile(folder + "/package/" + package::kSpliceListName);
    PipelineFloor floor;
    std::vector<double> whole, plain, reading, splicing, hashing, writing;
    for (int r = 0; r < rounds; ++r) {
        plain.push_back(FloorSeconds(folder, files, false, floor) / files);
        whole.push_back(ApplySeconds(folder, gra, Route::Spliced) / files);
        const std::string target = FreshTargets(folder);
        for (const package::FileSplice &splice : splices) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::optional<std::vector<uint8_t>> old = platform::ReadWholeFile(target + splice.name);
            const auto t1 = std::chrono::steady_clock::now();
            const std::optional<std::vector<uint8_t>> made = zelfin::SpliceFile(old->data(), old->size(), splice);
            const auto t2 = std::chrono::steady_clock::now();
            package::Sha256 hash;
            (void)hash.Update(made->data(), made->size());
            (void)hash.HexDigest();
            const auto t3 = std::chrono::steady_clock::now();
            if (!platform::WriteWholeFile(target + "spliced.tmp", made->data(), made->size()))
                throw std::runtime_error("cannot write");
            const auto t4 = std::chrono::steady_clock::now();
            reading.push_back(std::chrono::duration<double>(t1 - t0).count());
            splicing.push_back(std::chrono::duration<double>(t2 - t1).count());
            hashing.push_back(std::chrono::duration<double>(t3 - t2).count());
            writing.push_back(std::chrono::duration<double>(t4 - t3).count());
        }
    }
    // The new bits are the touched MCUs as the new file codes them (each
    // MCU row's box and the MCU after it); the rest is what the record
    // adds to them.
    size_t newBitBytes = 0, spans = 0;
    for (const package::FileSplice &splice : splices)
        for (const package::IntervalSplice &interval : splice.intervals)
            for (const package::BitSpan &span : interval.spans) {
                newBitBytes += span.newBits.size();
                ++spans;
            }
    const auto member = platform::ReadWholeFile(folder + "/package/" + package::kSpliceListName);
    const double perFile = spliced > 0 ? static_cast<double>(member->size()) / spliced : 0;
    const double coded = spliced > 0 ? static_cast<double>(newBitBytes) / spliced : 0;
    std::printf("%5d x %-5d  spliced %5.2f ms/file  plain floor %6.1f ms  ratio %.3f\n", width, height,
                Median(whole) * 1e3, Median(plain) * 1e3, Median(whole) / Median(plain));
    std::printf("%5d x %-5d  records: %d of %d files, %.0f bytes a file for %.0f bytes of touched MCUs "
                "(%.0f more, %.1f spans a file)\n",
                width, height, spliced, files, perFile, coded, perFile - coded,
                spliced > 0 ? static_cast<double>(spans) / spliced : 0);
    std::printf("%5d x %-5d  spliced, step by step: read %.2f ms  splice %.2f ms  hash %.2f ms  write %.2f ms\n",
                width, height, Median(reading) * 1e3, Median(splicing) * 1e3, Median(hashing) * 1e3,
                Median(writing) * 1e3);
}

// Peak resident memory, in MiB, of a fresh process that applies the package
// in folder. The process reports its own high-water mark: a parent's count
// of a forked child would include the parent's pages up to the exec.
double PeakMiB(const std::string &folder) {
    const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' --apply-once '" + folder + "'";
    FILE *child = popen(command.c_str(), "r");
    if (child == nullptr) throw std::runtime_error("cannot start " + command);
    long kib = -1;
    const int fields = std::fscanf(child, "%ld", &kib);
    if (pclose(child) != 0 || fields != 1) throw std::runtime_error("child failed");
    return static_cast<double>(kib) / 1024.0;
}

double PeakForEntries(const std::string &root, int files, int entriesPerFile) {
    const std::string folder = root + "/peak" + std::to_string(files * entriesPerFile);
    MakeFixture(folder, 1920, 1080, files, entriesPerFile);
    return PeakMiB(folder);
}

}  // namespace

int main(int argc, char **argv) {
    platform::KeepLargeBlocksForReuse();
    Gra gra;
    if (!gra.LoadFrom(testsupport::DistDir() + "/")) {
        std::fprintf(stderr, "NVIEWLIB.DLL not found in %s\n", testsupport::DistDir().c_str());
        return 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--apply-once") {
        try {
            (void)ApplySeconds(argv[2], gra);
            std::printf("%ld\n", testsupport::PeakResidentKiB());
            return 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_apply: %s\n", e.what());
            return 1;
        }
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try {
        testsupport::TempDir temp;
        if (argc > 2 && std::string(argv[2]) == "spliced") {
            TimeSpliced(temp.path(), 1920, 1080, 8, rounds, gra);
            TimeSpliced(temp.path(), 4000, 3000, 8, rounds, gra);
            return 0;
        }
        TimeOneSize(temp.path(), 1920, 1080, 8, rounds, gra);
        TimeOneSize(temp.path(), 4000, 3000, 3, rounds, gra);
        const double small = PeakForEntries(temp.path(), 20, 1);
        const double large = PeakForEntries(temp.path(), 20, 10);
        std::printf("peak resident memory at 1920 x 1080: 20 entries %.0f MiB, 200 entries %.0f MiB "
                    "(one full frame is %.0f MiB)\n",
                    small, large, 1920.0 * 1080 * 4 / (1 << 20));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_apply: %s\n", e.what());
        return 1;
    }
    return 0;
}
