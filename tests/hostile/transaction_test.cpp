// The application as one transaction: entry k of n made to fail, for k = 1,
// n/2 and n, by a blob that does not decode, the file-size limit, the target
// folder taken away while the pass runs, or a rename that fails while the new
// pictures are being put into place (the backup name of file k is a folder).
// Every target and every backup (earlier ones included) must be byte for byte
// as before, and no file of the run may be left behind. Each case runs with
// the default re-encode and with lossless patching.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "package/data_file.h"
#include "package/package_files.h"
#include "tests/hostile/hostile_support.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/entry_passes.h"

namespace hostile {
namespace {

namespace fs = std::filesystem;
using zelfin::Failure;
using zelfin_test::Folders;
using zelfin_test::PackageBuilder;

constexpr int kFiles = 4;
constexpr rlim_t kSizeLimit = 64 * 1024;

enum class Fault { BadBlob, FileSizeLimit, FolderRemoved, RenameFails };

struct TransactionCase {
    const char *label;
    Fault fault;
    int k;  // 1-based file (and entry) that fails
};

void PrintTo(const TransactionCase &c, std::ostream *os) { *os << c.label; }

const TransactionCase kCases[] = {
    {"BadBlobFirst", Fault::BadBlob, 1},
    {"BadBlobMiddle", Fault::BadBlob, kFiles / 2},
    {"BadBlobLast", Fault::BadBlob, kFiles},
    {"FileSizeLimitFirst", Fault::FileSizeLimit, 1},
    {"FileSizeLimitMiddle", Fault::FileSizeLimit, kFiles / 2},
    {"FileSizeLimitLast", Fault::FileSizeLimit, kFiles},
    {"FolderRemovedFirst", Fault::FolderRemoved, 1},
    {"FolderRemovedMiddle", Fault::FolderRemoved, kFiles / 2},
    {"FolderRemovedLast", Fault::FolderRemoved, kFiles},
    {"RenameFailsFirst", Fault::RenameFails, 1},
    {"RenameFailsMiddle", Fault::RenameFails, kFiles / 2},
    {"RenameFailsLast", Fault::RenameFails, kFiles},
};

std::string Name(int i) { return "f" + std::to_string(i) + ".jpg"; }
std::string Backup(int i) { return "f" + std::to_string(i) + ".jp~"; }

// Takes the target folder away when file k starts.
class FolderThief : public zelfin::ApplyObserver {
public:
    FolderThief(int k, std::string folder, std::string aside) : k_(k), folder_(std::move(folder)), aside_(aside) {}
    void FileStarted(int number, int, const std::string &) override {
        if (number == k_) moved = std::rename(folder_.c_str(), aside_.c_str()) == 0;
    }
    bool moved = false;

private:
    int k_;
    std::string folder_, aside_;
};

class Transaction : public ::testing::TestWithParam<std::tuple<TransactionCase, bool>> {};

TEST_P(Transaction, FailureAtEntryKChangesNothing) {
    const TransactionCase &c = std::get<0>(GetParam());
    const bool lossless = std::get<1>(GetParam());
    (void)zelfin_test::TestGra();  // bound before any child is forked
    Folders folders;
    const std::string target = folders.target;
    PackageBuilder builder("94", true);
    for (int i = 1; i <= kFiles; ++i) {
        const std::string path = target + Name(i);
        if (c.fault == Fault::FileSizeLimit && i == c.k) {
            // Far above the limit even as a copy; the others stay far below it.
            testsupport::WriteFile(path, testsupport::EncodeJpeg(MakeNoise(400, 400, 5), 100,
                                                                 testsupport::Subsampling::k444));
        } else {
            zelfin_test::WriteJpeg(path, testsupport::MakePhotoLike(48, 32, static_cast<uint32_t>(i)));
        }
        builder.AddEntry(Name(i), path, 4, 4, testsupport::MakeSolid(8, 8, 0x10E010));
    }
    // Backups from an earlier run, which a failed run must not lose.
    testsupport::WriteFile(target + Backup(1), std::string("earlier backup 1"));
    testsupport::WriteFile(target + Backup(kFiles), std::string("earlier backup n"));
    if (c.fault == Fault::BadBlob) {
        int64_t offset = 0;
        for (int i = 1; i < c.k; ++i)
            offset += std::stoll(builder.List()[package::EntryLine(i, package::EntryField::Length)]);
        const int64_t length = std::stoll(builder.List()[package::EntryLine(c.k, package::EntryField::Length)]);
        for (int64_t j = 0; j < length; ++j) builder.Data()[static_cast<size_t>(offset + j)] = 0x33;
    }
    if (c.fault == Fault::RenameFails) {
        platform::DeleteFile(target + Backup(c.k));
        ASSERT_EQ(mkdir((target + Backup(c.k)).c_str(), 0755), 0);
        testsupport::WriteFile(target + Backup(c.k) + "/inside", std::string("keep"));
    }
    builder.Write(folders.package);
    ASSERT_EQ(zelfin::VerifyEntries(builder.List(), target), Failure::None);
    const Tree targetBefore = DescribeTree(target);
    const Tree packageBefore = DescribeTree(folders.package);

    package::DataFileReader data(folders.package + package::kDataFileName);
    const std::string aside = folders.temp.File("taken");
    Failure result = Failure::None;
    if (c.fault == Fault::FileSizeLimit) {
        const ChildEnd end = RunLimited(kSizeLimit, SizeSignal::Ignored, [&] {
            return static_cast<int>(
                zelfin::ApplyEntries(builder.List(), data, {target, 94, true, 0, lossless}, zelfin_test::TestGra()));
        });
        ASSERT_TRUE(end.exited);
        result = static_cast<Failure>(end.code);
    } else if (c.fault == Fault::FolderRemoved) {
        // One worker: file k starts after the files before it are written.
        FolderThief thief(c.k, target.substr(0, target.size() - 1), aside);
        result = zelfin::ApplyEntries(builder.List(), data, {target, 94, true, 1, lossless}, zelfin_test::TestGra(),
                                      &thief);
        ASSERT_TRUE(thief.moved);
    } else {
        result = zelfin::ApplyEntries(builder.List(), data, {target, 94, true, 0, lossless}, zelfin_test::TestGra());
    }

    EXPECT_EQ(result, Failure::WriteFailed);
    // Wherever the folder now is, it holds exactly what it held.
    const std::string now = c.fault == Fault::FolderRemoved ? aside + "/" : target;
    EXPECT_EQ(DescribeTree(now), targetBefore);
    if (c.fault == Fault::FolderRemoved) {
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_EQ(DescribeTree(folders.package), packageBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, Transaction, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_Lossless" : "_Default");
                         });

}  // namespace
}  // namespace hostile
