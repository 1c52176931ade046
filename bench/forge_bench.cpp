// Change detection and the batch command against decoding, measured in the
// same run through the same image library:
//  1. detection of one 4000 x 3000 pair (after decoding) against decoding
//     both pictures, with the corrected picture as a JPEG and as a BMP;
//  2. the whole batch command (decode, detect, record, finish, on every
//     core) against one thread decoding all of its pictures, for 8 pairs at
//     4000 x 3000 and 50 pairs at 1920 x 1080;
//  3. the review page: the program itself (build/dist/zelforge --auto), start
//     to exit, with and without --report, the two runs alternating, medians.
//
//  4. the whole batch command as an author runs it (build/dist/zelforge
//     --auto, start to exit, a child process) against one thread of this
//     process decoding its 16 pictures, 8 pairs at 4000 x 3000, the two
//     alternating, medians; with where one thread's work goes (decoding,
//     detecting, recording and finishing).
//
//  5. how closely the rectangles fit the edits, for the corrected picture
//     saved as BMP, PNG and JPEG ("tightness" only: no timing).
//
//   build/bench/bench_forge [rounds] [detection | report | command | tightness]
// 3 rounds unless given, best of them (medians of 2 * rounds + 1 runs for
// the review page and the command); "detection" runs only the first (the
// two detection lines), "report" only the third, "command" only the fourth.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_run.h"
#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"
#include "tests/support/picture.h"
#include "tests/support/temp_dir.h"
#include "tests/zelforge/detection_pictures.h"
#include "zelforge/batch/batch_options.h"
#include "zelforge/batch/batch_run.h"
#include "zelforge/batch/review_pictures.h"
#include "zelforge/detection/change_detection.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Picture;
using testsupport::Rgb;
using testsupport::Subsampling;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A published picture and its correction: three edits of different kinds,
// the corrected one saved as a q94 4:4:4 JPEG (what the library writes), a
// BMP or a PNG.
struct PairFiles {
    std::string oldPath;
    std::string newPath;
    int64_t editCells = 0;  // pixels of the edits' bounding rectangles grown out to whole cells
};

constexpr forge_test::NewFormat kNewJpeg{true, 94, Subsampling::k444};
constexpr forge_test::NewFormat kNewBmp{false, 0, Subsampling::k444};
constexpr forge_test::NewFormat kNewPng{false, 0, Subsampling::k444, true};

PairFiles WritePair(const Gra &gra, const std::string &oldFolder, const std::string &newFolder, int index,
                    int width, int height, const forge_test::NewFormat &format) {
    const std::string name = "pic" + std::to_string(index);
    const char *suffix = format.jpeg ? ".jpg" : format.png ? ".png" : ".bmp";
    PairFiles files{oldFolder + "/" + name + ".jpg", newFolder + "/" + name + suffix};
    testsupport::WriteFile(files.oldPath, testsupport::EncodeJpeg(testsupport::MakePhotoLike(width, height, 100 + index),
                                                                  90, Subsampling::k420));
    platform::BitmapPtr decoded(gra.DecodePicture(files.oldPath));
    const Picture before = forge_test::FromBitmap(*decoded);
    Picture corrected = before;
    const zelforge::ChangeRect edits[] = {{width / 10, height / 8, width / 12, height / 14},
                                          {width / 2, height / 2, width / 20, height / 20},
                                          {width * 3 / 4, height * 3 / 4, 96, 12}};
    forge_test::Paint(corrected, edits[0], Rgb(240, 240, 240));
    forge_test::ShiftChannel(corrected, edits[1], 16, -12);
    forge_test::WriteStrokes(corrected, edits[2]);
    for (const zelforge::ChangeRect &edit : edits) files.editCells += forge_test::EditInCells(before, corrected, edit).Area();
    forge_test::SavePicture(corrected, format, files.newPath);
    return files;
}

// Folders of pairs for the batch command, and one for its package.
struct BatchSet {
    BatchSet(const Gra &gra, int pairs, int width, int height) {
        for (const std::string &folder : {oldFolder, newFolder, pkg}) mkdir(folder.c_str(), 0755);
        for (int i = 0; i < pairs; ++i) {
            const PairFiles files = WritePair(gra, oldFolder, newFolder, i, width, height, kNewJpeg);
            all.push_back(files.oldPath);
            all.push_back(files.newPath);
        }
    }
    testsupport::TempDir dir;
    std::string oldFolder = dir.File("old"), newFolder = dir.File("new"), pkg = dir.File("pkg");
    std::vector<std::string> all;  // every picture, each pair's old then new
};

double DecodeSeconds(const Gra &gra, const std::vector<std::string> &paths) {
    const Clock::time_point start = Clock::now();
    for (const std::string &path : paths) platform::BitmapPtr picture(gra.DecodePicture(path));
    return Seconds(start);
}

void DetectionAgainstDecoding(const Gra &gra, int rounds) {
    for (bool jpeg : {true, false}) {
        testsupport::TempDir oldDir, newDir;
        const PairFiles files = WritePair(gra, oldDir.path(), newDir.path(), 0, 4000, 3000, jpeg ? kNewJpeg : kNewBmp);
        platform::BitmapPtr oldPicture(gra.DecodePicture(files.oldPath));
        platform::BitmapPtr newPicture(gra.DecodePicture(files.newPath));
        double decode = 1e9, detect = 1e9;
        size_t found = 0;
        for (int r = 0; r < rounds; ++r) {
            decode = std::min(decode, DecodeSeconds(gra, {files.oldPath, files.newPath}));
            const Clock::time_point start = Clock::now();
            found = zelforge::DetectChangesOfFile(gra, *oldPicture, *newPicture, files.newPath).size();
            detect = std::min(detect, Seconds(start));
        }
        std::printf("detection 4000x3000, new as %-4s: %zu rectangles, detect %.1f ms, decode both %.1f ms, "
                    "ratio %.3f (target <= 0.25)\n",
                    jpeg ? "JPEG" : "BMP", found, detect * 1e3, decode * 1e3, detect / decode);
    }
}

void BatchAgainstDecoding(const Gra &gra, int pairs, int width, int height, int rounds) {
    const BatchSet set(gra, pairs, width, height);
    const std::string &oldFolder = set.oldFolder, &newFolder = set.newFolder, &pkg = set.pkg;
    const std::vector<std::string> &all = set.all;
    const auto options = zelforge::ParseBatchOptions({"--auto", oldFolder, newFolder, pkg + "/patch"});
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double decode = 1e9, batch = 1e9;
    for (int r = 0; r < rounds; ++r) {
        decode = std::min(decode, DecodeSeconds(gra, all));
        zelforge::BatchIo io;
        io.out = std::tmpfile();
        io.err = std::tmpfile();
        const Clock::time_point start = Clock::now();
        const zelforge::BatchExit exit =
            zelforge::RunBatch(*options, gra, testsupport::DistDir() + "/", "/", workers, io);
        batch = std::min(batch, Seconds(start));
        std::fclose(io.out);
        std::fclose(io.err);
        if (exit != zelforge::BatchExit::PackageMade) std::printf("  the batch failed\n");
    }
    std::printf("batch of %d pairs at %dx%d on %d workers: %.0f ms, one thread decoding the %d pictures %.0f ms, "
                "ratio %.2f (target <= 1.2)\n",
                pairs, width, height, workers, batch * 1e3, 2 * pairs, decode * 1e3, batch / decode);
}

// The review page's pictures of one pair (thumbnails, difference, crops)
// against decoding that pair, in this process.
void ReviewPicturesAgainstDecoding(const Gra &gra, int width, int height, int rounds) {
    testsupport::TempDir oldDir, newDir;
    const PairFiles files = WritePair(gra, oldDir.path(), newDir.path(), 0, width, height, kNewJpeg);
    platform::BitmapPtr oldPicture(gra.DecodePicture(files.oldPath));
    platform::BitmapPtr newPicture(gra.DecodePicture(files.newPath));
    const std::vector<zelforge::ChangeRect> rects =
        zelforge::DetectChangesOfFile(gra, *oldPicture, *newPicture, files.newPath);
    std::vector<double> decode, review;
    for (int r = 0; r < 4 * rounds + 1; ++r) {
        decode.push_back(DecodeSeconds(gra, {files.oldPath, files.newPath}));
        const Clock::time_point start = Clock::now();
        const zelforge::PairReview pictures = zelforge::MakePairReview(gra, *oldPicture, *newPicture, rects);
        review.push_back(Seconds(start));
    }
    std::printf("review pictures of one pair at %dx%d (%zu rectangles): %.2f ms, decoding the pair %.1f ms, "
                "ratio %.3f (medians of %d)\n",
                width, height, rects.size(), Median(review) * 1e3, Median(decode) * 1e3,
                Median(review) / Median(decode), 4 * rounds + 1);
}

void ReportAgainstBatch(const Gra &gra, int pairs, int width, int height, int rounds) {
    const BatchSet set(gra, pairs, width, height);
    const std::string &oldFolder = set.oldFolder, &newFolder = set.newFolder, &pkg = set.pkg;
    const testsupport::TempDir &dir = set.dir;
    const std::vector<std::string> command{testsupport::DistDir() + "/zelforge", "--auto", oldFolder, newFolder,
                                           pkg + "/patch"};
    std::vector<std::string> withPage = command;
    const std::string page = dir.File("review.html");
    withPage.insert(withPage.end(), {"--report", page});
    std::vector<double> plainWall, reportedWall, plainCpu, reportedCpu;
    for (int r = 0; r < 2 * rounds + 1; ++r) {
        const bench::ChildRun plain = bench::RunChild(command);
        const bench::ChildRun reported = bench::RunChild(withPage);
        // 0 or 3 (pictures skipped) both made the package.
        for (const bench::ChildRun &run : {plain, reported})
            if (run.status != 0 && run.status != 3) std::printf("  the command failed (%d)\n", run.status);
        plainWall.push_back(plain.seconds);
        plainCpu.push_back(plain.cpuSeconds);
        reportedWall.push_back(reported.seconds);
        reportedCpu.push_back(reported.cpuSeconds);
    }
    const double without = Median(plainWall), with = Median(reportedWall);
    const double cpuWithout = Median(plainCpu), cpuWith = Median(reportedCpu);
    struct stat pageStat {};
    stat(page.c_str(), &pageStat);
    std::printf("review page, %d pairs at %dx%d, whole command (median of %d): %.0f ms without, %.0f ms with, "
                "cost ratio %.3f (target <= 0.10); processor time %.0f / %.0f ms, ratio %.3f; page %.0f KB\n",
                pairs, width, height, 2 * rounds + 1, without * 1e3, with * 1e3, (with - without) / without,
                cpuWithout * 1e3, cpuWith * 1e3, (cpuWith - cpuWithout) / cpuWithout,
                static_cast<double>(pageStat.st_size) / 1024);
}

// One thread's work in the batch command, stage by stage, in this process:
// decoding every picture, detecting on every pair (pictures decoded), and
// the rest of RunBatch on one worker (recording, working out the results,
// writing the package) as its time less the other two.
void OneThreadStages(const Gra &gra, const std::vector<std::string> &all, const std::string &oldFolder,
                     const std::string &newFolder, const std::string &pkg, int runs) {
    std::vector<double> decode, detect, batch;
    const auto options = zelforge::ParseBatchOptions({"--auto", oldFolder, newFolder, pkg + "/patch"});
    for (int r = 0; r < runs; ++r) {
        decode.push_back(DecodeSeconds(gra, all));
        double detecting = 0;
        for (size_t i = 0; i + 1 < all.size(); i += 2) {
            platform::BitmapPtr oldPicture(gra.DecodePicture(all[i]));
            platform::BitmapPtr newPicture(gra.DecodePicture(all[i + 1]));
            const Clock::time_point start = Clock::now();
            (void)zelforge::DetectChangesOfFile(gra, *oldPicture, *newPicture, all[i + 1]);
            detecting += Seconds(start);
        }
        detect.push_back(detecting);
        zelforge::BatchIo io;
        io.out = std::tmpfile();
        io.err = std::tmpfile();
        const Clock::time_point start = Clock::now();
        (void)zelforge::RunBatch(*options, gra, testsupport::DistDir() + "/", "/", 1, io);
        batch.push_back(Seconds(start));
        std::fclose(io.out);
        std::fclose(io.err);
    }
    const double total = Median(batch), decoding = Median(decode), detecting = Median(detect);
    std::printf("  one thread's work: %.0f ms = decoding %.0f ms (%.0f %%), detecting %.0f ms (%.0f %%), "
                "recording and finishing %.0f ms (%.0f %%)\n",
                total * 1e3, decoding * 1e3, 100 * decoding / total, detecting * 1e3, 100 * detecting / total,
                (total - decoding - detecting) * 1e3, 100 * (total - decoding - detecting) / total);
}

void CommandAgainstDecoding(const Gra &gra, int pairs, int width, int height, int rounds) {
    const BatchSet set(gra, pairs, width, height);
    const std::string &oldFolder = set.oldFolder, &newFolder = set.newFolder, &pkg = set.pkg;
    const std::vector<std::string> &all = set.all;
    const std::vector<std::string> command{testsupport::DistDir() + "/zelforge", "--auto", oldFolder, newFolder,
                                           pkg + "/patch"};
    std::vector<double> wall, cpu, decode;
    for (int r = 0; r < 2 * rounds + 1; ++r) {
        decode.push_back(DecodeSeconds(gra, all));
        const bench::ChildRun run = bench::RunChild(command);
        if (run.status != 0) std::printf("  the command failed (%d)\n", run.status);
        wall.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
    }
    const double commandSeconds = Median(wall), decoding = Median(decode), processor = Median(cpu);
    std::printf("whole command, %d pairs at %dx%d (median of %d): %.0f ms start to exit, one thread decoding the %d "
                "pictures %.0f ms, ratio %.2f (target <= 1.0); processor time %.0f ms, %.2f cores busy\n",
                pairs, width, height, 2 * rounds + 1, commandSeconds * 1e3, 2 * pairs, decoding * 1e3, commandSeconds / decoding,
                processor * 1e3, processor / commandSeconds);
    OneThreadStages(gra, all, oldFolder, newFolder, pkg, 2 * rounds + 1);
}

// How closely the rectangles fit the edits: their area against the edits'
// bounding rectangles grown out to whole cells, summed over the pairs, for
// the corrected pictures saved lossless and as a JPEG.
void Tightness(const Gra &gra, int pairs, int width, int height) {
    for (const auto &[label, format] : {std::pair{"BMP", kNewBmp}, std::pair{"PNG", kNewPng}, std::pair{"JPEG", kNewJpeg}}) {
        testsupport::TempDir oldDir, newDir;
        int64_t covered = 0, edits = 0;
        for (int i = 0; i < pairs; ++i) {
            const PairFiles files = WritePair(gra, oldDir.path(), newDir.path(), i, width, height, format);
            platform::BitmapPtr oldPicture(gra.DecodePicture(files.oldPath));
            platform::BitmapPtr newPicture(gra.DecodePicture(files.newPath));
            for (const zelforge::ChangeRect &r : zelforge::DetectChangesOfFile(gra, *oldPicture, *newPicture, files.newPath))
                covered += r.Area();
            edits += files.editCells;
        }
        std::printf("tightness, %d pairs at %dx%d, new as %-4s: rectangles %lld px, edits in whole cells %lld px, "
                    "ratio %.3f (target <= 1.2 lossless)\n",
                    pairs, width, height, label, static_cast<long long>(covered), static_cast<long long>(edits),
                    static_cast<double>(covered) / static_cast<double>(edits));
    }
}

}  // namespace

int main(int argc, char **argv) {
    platform::KeepLargeBlocksForReuse();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Gra gra;
    if (!gra.LoadFrom(testsupport::DistDir() + "/")) {
        std::fprintf(stderr, "NVIEWLIB.DLL does not load from %s\n", testsupport::DistDir().c_str());
        return 1;
    }
    const std::string only = argc > 2 ? argv[2] : "";
    if (only == "report") {
        ReviewPicturesAgainstDecoding(gra, 4000, 3000, rounds);
        ReviewPicturesAgainstDecoding(gra, 1920, 1080, rounds);
        ReportAgainstBatch(gra, 8, 4000, 3000, rounds);
        ReportAgainstBatch(gra, 50, 1920, 1080, rounds);
        return 0;
    }
    if (only == "tightness") {
        Tightness(gra, 8, 4000, 3000);
        Tightness(gra, 8, 1920, 1080);
        return 0;
    }
    if (only == "command") {
        CommandAgainstDecoding(gra, 8, 4000, 3000, rounds);
        return 0;
    }
    DetectionAgainstDecoding(gra, rounds);
    if (only == "detection") return 0;
    BatchAgainstDecoding(gra, 8, 4000, 3000, rounds);
    BatchAgainstDecoding(gra, 50, 1920, 1080, rounds);
    ReviewPicturesAgainstDecoding(gra, 4000, 3000, rounds);
    ReviewPicturesAgainstDecoding(gra, 1920, 1080, rounds);
    ReportAgainstBatch(gra, 8, 4000, 3000, rounds);
    ReportAgainstBatch(gra, 50, 1920, 1080, rounds);
    CommandAgainstDecoding(gra, 8, 4000, 3000, rounds);
    return 0;
}
