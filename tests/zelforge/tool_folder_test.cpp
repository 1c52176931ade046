// Where the authoring tool finds what it copies into packages: beside itself
// in the build and in an unpacked tool folder, under <prefix>/lib/zelforge/
// when installed; the library beside the program wins over an installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelforge/core/tool_folder.h"

namespace {

struct LayoutCase {
    const char *label;
    bool libraryBesideProgram;
    bool libraryInstalled;
    const char *expected;  // relative to the prefix
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.label; }

const LayoutCase kLayouts[] = {
    {"BuildTreeUsesTheProgramsFolder", true, false, "bin/"},
    {"InstalledUsesLibUnderThePrefix", false, true, "lib/zelforge/"},
    {"LibraryBesideTheProgramWins", true, true, "bin/"},
    {"NothingFoundNamesTheInstalledPlace", false, false, "lib/zelforge/"},
};

class ToolFolderLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ToolFolderLayout, FoundFromTheProgramsFolder) {
    const LayoutCase &c = GetParam();
    testsupport::TempDir prefix;
    const std::string root = prefix.path() + "/";
    std::filesystem::create_directories(root + "bin");
    std::filesystem::create_directories(root + "lib/zelforge");
    if (c.libraryBesideProgram) testsupport::WriteFile(root + "bin/NVIEWLIB.DLL", std::string("ELF"));
    if (c.libraryInstalled) testsupport::WriteFile(root + "lib/zelforge/NVIEWLIB.DLL", std::string("ELF"));
    EXPECT_EQ(zelforge::ToolFolderOf(root + "bin/", "lib/zelforge/"), root + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolFolderLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.label); });

// A folder named like the library is not the library.
TEST(ToolFolder, FolderNamedLikeTheLibraryIsNotTheBuildTree) {
    testsupport::TempDir prefix;
    const std::string root = prefix.path() + "/";
    std::filesystem::create_directories(root + "bin/NVIEWLIB.DLL");
    EXPECT_EQ(zelforge::ToolFolderOf(root + "bin/", "lib/zelforge/"), root + "lib/zelforge/");
}

// The program in the root folder: the prefix is the root itself.
TEST(ToolFolder, ProgramInTheRootFolder) {
    EXPECT_EQ(zelforge::ToolFolderOf("/", "lib/zelforge/"), "/lib/zelforge/");
}

}  // namespace
