// Which applier a finished package gets: ".exe" (any case) means Windows
// recipients and takes the tool folder's windows/ programs when the Windows
// build put them there; otherwise this system's, and the completion message
// says so for an ".exe" name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelforge/core/finish_package.h"

namespace {

// windowsBuilt puts both programs into windows/. takesWindows is the folder expected, and
// windowsMissing is the flag expected back.
struct SourceCase {
    const char *label;
    const char *distributionName;
    bool windowsBuilt;
    bool takesWindows;
    bool windowsMissing;
};

void PrintTo(const SourceCase &c, std::ostream *os) { *os << c.label; }

const SourceCase kSources[] = {
    {"PlainNameTakesThisSystems", "patch", true, false, false},
    {"DotExeTakesWindows", "fix.exe", true, true, false},
    {"UpperCaseExeTakesWindows", "FIX.EXE", true, true, false},
    {"MixedCaseExeTakesWindows", "Fix.ExE", true, true, false},
    {"ExeInsideTheNameIsNotEnough", "fix.exe.txt", true, false, false},
    {"BareExeWordIsNotAnExtension", "fixexe", true, false, false},
    {"ExeWithoutWindowsBuildIsSaid", "fix.exe", false, false, true},
    {"PlainNameWithoutWindowsBuildIsFine", "patch", false, false, false},
};

class ApplierSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ApplierSource, ChoosesTheFolderAndSaysWhenWindowsIsMissing) {
    const SourceCase &c = GetParam();
    testsupport::TempDir tool;
    const std::string toolFolder = tool.path() + "/";
    testsupport::WriteFile(toolFolder + "zelfin.exx", std::string("linux"));
    testsupport::WriteFile(toolFolder + "NVIEWLIB.DLL", std::string("linux"));
    if (c.windowsBuilt) {
        std::filesystem::create_directory(toolFolder + "windows");
        testsupport::WriteFile(toolFolder + "windows/zelfin.exx", std::string("MZ"));
        testsupport::WriteFile(toolFolder + "windows/NVIEWLIB.DLL", std::string("MZ"));
    }
    // Both folder forms end in '/', so the expected value is toolFolder or toolFolder +
    // "windows/".
    const zelforge::ApplierSource source = zelforge::ApplierSourceFor(c.distributionName, toolFolder);
    EXPECT_EQ(source.folder, c.takesWindows ? toolFolder + "windows/" : toolFolder);
    EXPECT_EQ(source.windowsMissing, c.windowsMissing);
    const std::string text = zelforge::CompletionText(c.distributionName, source.windowsMissing);
    // The completion text names Windows exactly when a ".exe" name found no Windows build, as with
    // "fix.exe" in ExeWithoutWindowsBuildIsSaid.
    EXPECT_EQ(text.find("Windows") != std::string::npos, c.windowsMissing) << text;
}

// Labels become the test names, so each must be unique and a valid test-name identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ApplierSource, ::testing::ValuesIn(kSources),
                         [](const auto &info) { return std::string(info.param.label); });

// Half a Windows build (the library without the applier) is no Windows build.
TEST(ApplierSourceHalf, LibraryAloneIsNotEnough) {
    testsupport::TempDir tool;
    const std::string toolFolder = tool.path() + "/";
    std::filesystem::create_directory(toolFolder + "windows");
    // Only the library is written and windows/zelfin.exx is absent, so the choice falls back to
    // the tool folder and reports Windows as missing.
    testsupport::WriteFile(toolFolder + "windows/NVIEWLIB.DLL", std::string("MZ"));
    const zelforge::ApplierSource source = zelforge::ApplierSourceFor("fix.exe", toolFolder);
    EXPECT_EQ(source.folder, toolFolder);
    EXPECT_TRUE(source.windowsMissing);
}

}  // namespace
