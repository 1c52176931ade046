// Splice records: for a lossless package's baseline files the authoring
// tool records how the old bytes become the new picture's, and the applier
// rebuilds the file from them without its image library; records that do
// not fit the file are refused with nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/splice_list.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/command_line.h"
#include "zelfin/engine/result_prediction.h"
#include "zelfin/engine/scan_splicing.h"
#include "zelforge/core/splice_making.h"

namespace zelfin_test {
namespace {

using testsupport::JpegWriteOptions;
using testsupport::MakePhotoLike;
using zelfin::Failure;
using zelfin::RunOutcome;
using Bytes = std::vector<uint8_t>;

struct Rect {
    int x, y, w, h;
};

// A lossless package over the one old file "a.jpg", finished as the
// authoring tool finishes it: content list, result list, splice records.
struct SplicedPackage {
    Folders folders;
    Bytes old;
    zelfin::PredictionResult predicted;
    FolderSnapshot before;

    SplicedPackage(const Bytes &oldBytes, const std::vector<Rect> &rects) : old(oldBytes) {
        EXPECT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL"));
        testsupport::WriteFile(Target(), old);
        PackageBuilder builder("94", false);
        builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
        uint32_t seed = 11;
        for (const Rect &r : rects) builder.AddEntry("a.jpg", Target(), r.x, r.y, MakePhotoLike(r.w, r.h, seed++));
        builder.Write(folders.package);
        const std::string hash = *package::Sha256OfFile(Target());
        package::ContentList sums;
        package::AddContentSum(sums, "a.jpg", hash);
        testsupport::WriteFile(folders.package + package::kContentListName, package::FormatContentList(sums));
        zelfin::PredictionRequest request{builder.List(), folders.package + package::kDataFileName,
                                          {{"a.jpg", Target(), hash}}, folders.package};
        request.makeSplice = zelforge::MakeSplice;
        predicted = zelfin::PredictResults(request, TestGra());
        EXPECT_EQ(predicted.verdict, zelfin::PredictionVerdict::Predicted) << predicted.report.reason;
        testsupport::WriteFile(folders.package + package::kResultListName,
                               package::FormatContentList(predicted.results));
        WriteSplices(predicted.splices);
        before = Snapshot(folders.target);
    }
    std::string Target() const { return folders.target + "a.jpg"; }
    void WriteSplices(const package::SpliceList &splices) const {
        if (splices.empty()) return;
        testsupport::WriteFile(folders.package + package::kSpliceListName, package::FormatSpliceList(splices));
    }
    // The package's library swapped for one that writes other bytes than
    // the real one: a file that still gets its result was not made by it.
    void PlantLibrary() const {
        ASSERT_TRUE(platform::CopyFileOverwrite(ZEL_PLANTED_LIBRARY, folders.package + "NVIEWLIB.DLL"));
    }
    RunOutcome Run() const {
        zelfin::RunState state;
        Gra gra;
        return zelfin::RunApplier(
            gra, folders.package, [this](const zelfin::FolderQuestion &) { return folders.target; }, state);
    }
    int RunCommandLine(std::string &err) const {
        std::FILE *out = std::tmpfile();
        std::FILE *errFile = std::tmpfile();
        Gra gra;
        const int status = zelfin::RunCommandLine({"--folder", folders.target}, gra, folders.package, "fix", out,
                                                  errFile);
        std::fclose(out);
        err = testsupport::ReadAndClose(errFile);
        return status;
    }
};

Bytes WithTrailer(Bytes bytes, const std::string &trailer) {
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

JpegWriteOptions Options(testsupport::Subsampling subsampling, int restartInterval = 0) {
    JpegWriteOptions options;
    options.subsampling = subsampling;
    options.restartInterval = restartInterval;
    return options;
}

JpegWriteOptions CameraLike() {
    JpegWriteOptions options;
    options.jfif = false;
    options.markers.push_back({0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}});
    options.markers.push_back({0xFE, Bytes{'m', 'a', 'd', 'e', ' ', 'e', 'l', 's', 'e', 'w', 'h', 'e', 'r', 'e'}});
    return options;
}

JpegWriteOptions Grey() {
    JpegWriteOptions options;
    options.colour = testsupport::JpegColour::kGrey;
    return options;
}

JpegWriteOptions Progressive() {
    JpegWriteOptions options;
    options.progressive = true;
    return options;
}

struct KindRow {
    const char *name;
    JpegWriteOptions options;
    int width, height;
    std::vector<Rect> rects;
    bool recorded;  // the file gets a splice record
    std::string trailer = {};
};
void PrintTo(const KindRow &row, std::ostream *os) { *os << row.name; }

class EveryKindOfBaselineFile : public testing::TestWithParam<KindRow> {};

// The record gives the result the library gives, and the applier gets it
// without calling the library at all.
TEST_P(EveryKindOfBaselineFile, IsSplicedToTheLibrarysBytes) {
    const KindRow &row = GetParam();
    const Bytes old = WithTrailer(testsupport::EncodeJpeg(MakePhotoLike(row.width, row.height, 5), row.options),
                                  row.trailer);
    const SplicedPackage made(old, row.rects);
    ASSERT_EQ(made.predicted.results.size(), 1u);
    ASSERT_EQ(made.predicted.splices.size(), row.recorded ? 1u : 0u);
    if (row.recorded) {
        const package::FileSplice &splice = made.predicted.splices[0];
        EXPECT_EQ(splice.name, "a.jpg");
        EXPECT_FALSE(splice.intervals.empty());
        made.PlantLibrary();
    }
    const RunOutcome outcome = made.Run();
    ASSERT_EQ(outcome.failure, Failure::None) << zelfin::WindowText(outcome.Report());
    EXPECT_EQ(package::Sha256OfFile(made.Target()), made.predicted.results[0].hash);
    EXPECT_EQ(Names(made.folders.target), std::vector<std::string>{"a.jpg"});
    if (!row.trailer.empty()) {
        const Bytes now = testsupport::ReadFile(made.Target());
        EXPECT_EQ(std::string(now.end() - static_cast<std::ptrdiff_t>(row.trailer.size()), now.end()), row.trailer);
    }
}

using testsupport::Subsampling;
INSTANTIATE_TEST_SUITE_P(
    Rows, EveryKindOfBaselineFile,
    testing::Values(
        KindRow{"YCbCr420", Options(Subsampling::k420), 200, 120, {{37, 21, 30, 20}}, true},
        KindRow{"YCbCr444", Options(Subsampling::k444), 200, 120, {{37, 21, 30, 20}}, true},
        KindRow{"YCbCr422", Options(Subsampling::k422), 200, 120, {{37, 21, 30, 20}}, true},
        KindRow{"Grey", Grey(), 150, 90, {{8, 8, 16, 16}}, true},
        KindRow{"RestartEveryMcu", Options(Subsampling::k420, 1), 200, 120, {{37, 21, 30, 20}}, true},
        // Intervals that end within MCU rows, one the box crosses.
        KindRow{"RestartEverySevenMcus", Options(Subsampling::k420, 7), 200, 120, {{90, 40, 50, 33}}, true},
        KindRow{"CameraSegmentsAndATrailer", CameraLike(), 200, 120, {{37, 21, 30, 20}}, true, "\xFF\xD8 more"},
        // The MCU after the box's rows is the next row's first.
        KindRow{"AtTheRightEdge", Options(Subsampling::k420), 200, 120, {{180, 30, 20, 40}}, true},
        // The box's last MCU is the file's last: no MCU after it.
        KindRow{"AtTheBottomRightCorner", Options(Subsampling::k420), 203, 121, {{190, 110, 13, 11}}, true},
        KindRow{"TwoRectanglesOnTheSameRows", Options(Subsampling::k420), 200, 120,
                {{10, 30, 20, 20}, {150, 40, 30, 30}}, true},
        KindRow{"TheWholePicture", Options(Subsampling::k444), 64, 48, {{0, 0, 64, 48}}, true},
        // Progressive files are patched by the library; no record.
        KindRow{"Progressive", Progressive(), 200, 120, {{37, 21, 30, 20}}, false}),
    [](const testing::TestParamInfo<KindRow> &info) { return std::string(info.param.name); });

// A file whose own tables do not code the new blocks is given tables made
// for it: its coding changes everywhere, and it is patched by the library.
TEST(Splices, FileGivenNewTablesHasNoRecord) {
    JpegWriteOptions options;
    options.optimizeHuffman = true;
    // A flat picture: its tables know only the few symbols it needs.
    const Bytes old = testsupport::EncodeJpeg(testsupport::MakeSolid(96, 64, 0x808080), options);
    const SplicedPackage made(old, {{8, 8, 40, 30}});
    EXPECT_TRUE(made.predicted.splices.empty());
    ASSERT_EQ(made.Run().failure, Failure::None);
    EXPECT_EQ(package::Sha256OfFile(made.Target()), made.predicted.results[0].hash);
}

// A record that does not fit the file, or makes another picture, is
// refused: nothing changes, and the message names the file and the way out.
TEST(Splices, RecordThatDoesNotGiveTheResultChangesNothing) {
    const Bytes old = testsupport::EncodeJpeg(MakePhotoLike(200, 120, 5), Options(Subsampling::k420, 3));
    struct Case {
        const char *name;
        void (*spoil)(package::FileSplice &);
        zelfin::FileProblem problem;
    };
    const Case cases[] = {
        {"an interval the scan does not have",
         [](package::FileSplice &s) { s.intervals.back().index = 100000; }, zelfin::FileProblem::SpliceUnusable},
        {"more data bits than the interval has",
         [](package::FileSplice &s) { s.intervals.back().oldDataBits += 4096; },
         zelfin::FileProblem::SpliceUnusable},
        {"a result of another size", [](package::FileSplice &s) { ++s.newSize; },
         zelfin::FileProblem::SpliceUnusable},
        {"an old file of another size", [](package::FileSplice &s) { --s.oldSize; },
         zelfin::FileProblem::SpliceUnusable},
        {"other new bits", [](package::FileSplice &s) { s.intervals.back().spans.back().newBits[0] ^= 0x10; },
         zelfin::FileProblem::ResultDiffers},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SplicedPackage made(old, {{37, 21, 30, 20}});
        ASSERT_EQ(made.predicted.splices.size(), 1u);
        package::SpliceList spoiled = made.predicted.splices;
        c.spoil(spoiled[0]);
        made.WriteSplices(spoiled);

        const RunOutcome outcome = made.Run();
        EXPECT_EQ(outcome.failure, Failure::WriteFailed);
        EXPECT_EQ(outcome.problem, c.problem);
        EXPECT_EQ(outcome.fileName, "a.jpg");
        EXPECT_EQ(Snapshot(made.folders.target), made.before);
        std::string err;
        EXPECT_EQ(made.RunCommandLine(err), static_cast<int>(zelfin::ExitStatus::ApplicationFailed));
        if (c.problem == zelfin::FileProblem::SpliceUnusable) {
            EXPECT_NE(err.find("a.jpg の差分 (zelfin.splice) がﾌｧｲﾙに合いません。ﾊﾟｯｹｰｼﾞを入手し直してください"),
                      std::string::npos)
                << err;
        }
        EXPECT_EQ(Snapshot(made.folders.target), made.before);
    }
}

// A member that does not read as records: the package is damaged, and
// nothing of it is applied.
TEST(Splices, UnreadableMemberIsADamagedPackage) {
    const SplicedPackage made(testsupport::EncodeJpeg(MakePhotoLike(96, 64, 5), Options(Subsampling::k420)),
                              {{8, 8, 16, 16}});
    Bytes member = testsupport::ReadFile(made.folders.package + package::kSpliceListName);
    member.push_back(0);
    testsupport::WriteFile(made.folders.package + package::kSpliceListName, member);
    const RunOutcome outcome = made.Run();
    EXPECT_EQ(outcome.failure, Failure::BadPackage);
    EXPECT_EQ(outcome.fileName, package::kSpliceListName);
    std::string err;
    EXPECT_EQ(made.RunCommandLine(err), static_cast<int>(zelfin::ExitStatus::BadPackage));
    EXPECT_NE(err.find("zelfin.splice が壊れているか"), std::string::npos) << err;
    EXPECT_EQ(Snapshot(made.folders.target), made.before);
}

// The records go only as far as the result list checks them: without one,
// a package's records are not used.
TEST(Splices, RecordsWithoutAResultListAreNotUsed) {
    const SplicedPackage made(testsupport::EncodeJpeg(MakePhotoLike(96, 64, 5), Options(Subsampling::k420)),
                              {{8, 8, 16, 16}});
    package::SpliceList spoiled = made.predicted.splices;
    ASSERT_EQ(spoiled.size(), 1u);
    spoiled[0].intervals.back().index = 100000;
    made.WriteSplices(spoiled);
    std::filesystem::remove(made.folders.package + package::kResultListName);
    ASSERT_EQ(made.Run().failure, Failure::None);
    EXPECT_EQ(package::Sha256OfFile(made.Target()), made.predicted.results[0].hash);
}

}  // namespace
}  // namespace zelfin_test
