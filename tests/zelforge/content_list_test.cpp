// The content list of a package: the old file's SHA-256 taken when its
// marking begins, kept for the first entry of each name, and written as
// "zelfin.sum" at finishing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "package/content_sums.h"
#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/picture_holder.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelforge/core/begin_marking.h"
#include "zelforge/core/finish_package.h"

using namespace zelforge;

namespace {

// The digest as the system's sha256sum prints it: a second opinion.
std::string Sha256sumOf(const std::string &path) {
    FILE *pipe = popen(("sha256sum '" + path + "'").c_str(), "r");
    if (pipe == nullptr) return {};
    char hash[65] = {};
    const int read = std::fscanf(pipe, "%64s", hash);
    pclose(pipe);
    return read == 1 ? hash : std::string();
}

TEST(ContentList, MarkingNotesTheOldFilesHash) {
    testsupport::TempDir dir;
    const std::string path = dir.File("old.jpg");
    testsupport::WriteFile(path, std::string(5000, 'j'));
    platform::PictureHolder image1, image2;
    image1.SetPicture(platform::BitmapPtr(platform::AllocBitmap(8, 8)));
    image2.SetPicture(platform::BitmapPtr(platform::AllocBitmap(8, 8)));
    AuthoringVars vars;
    ASSERT_EQ(BeginMarking(image1, image2, path, vars), MarkingStart::Started);
    EXPECT_EQ(vars.OldFileHash, Sha256sumOf(path));
    EXPECT_EQ(vars.OldFileHash.size(), 64u);
}

struct OpenPackage {
    testsupport::TempDir dir;
    AuthoringVars vars;
    OpenPackage() {
        vars.PackageFolder = dir.path() + "/";
        vars.DistributionPath = vars.PackageFolder + "patch.exe";
        vars.DataFile = std::make_unique<package::DataFileWriter>(vars.PackageFolder + "zelfin.dat");
        package::AddContentSum(vars.ContentSums, "b.jpg", std::string(64, 'b'));
        package::AddContentSum(vars.ContentSums, "\x8e\xca\x90\x5e.jpg", std::string(64, 'c'));
        package::AddContentSum(vars.ContentSums, "b.jpg", std::string(64, 'd'));  // a later entry of b.jpg
    }
};

TEST(ContentList, FinishingWritesItBesideTheControlList) {
    OpenPackage p;
    ASSERT_TRUE(FinishPackage(p.vars, p.dir.path() + "/no-tools/", {}).has_value());
    const auto bytes = testsupport::ReadFile(p.vars.PackageFolder + "zelfin.sum");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              std::string(64, 'b') + "  b.jpg\n" + std::string(64, 'c') + "  \x8e\xca\x90\x5e.jpg\n");
    EXPECT_TRUE(p.vars.PackageFinished);
}

TEST(ContentList, ThatCannotBeWrittenStopsTheFinishingWithTheDataFileOpen) {
    OpenPackage p;
    ASSERT_EQ(mkdir((p.vars.PackageFolder + "zelfin.sum").c_str(), 0755), 0);
    EXPECT_THROW((void)FinishPackage(p.vars, p.dir.path() + "/no-tools/", {}), platform::FileCreateError);
    EXPECT_TRUE(p.vars.DataFile != nullptr);
    EXPECT_FALSE(p.vars.PackageFinished);
    // No control list stays behind for a cancel to leave in the folder.
    EXPECT_FALSE(testsupport::FileExists(p.vars.PackageFolder + "zelfin.ini"));
    CancelPackage(p.vars);
    EXPECT_FALSE(testsupport::FileExists(p.vars.PackageFolder + "zelfin.dat"));
}

}  // namespace
