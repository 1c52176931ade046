// The web applier's page of a package: the tool folder's template with the
// package's seal and its folder question put in at finishing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "package/package_files.h"
#include "package/seal.h"
#include "package/sha256.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelforge/core/finish_package.h"
#include "zelforge/core/package_page.h"

using namespace zelforge;

namespace {

// Lower-case hex text of the bytes, the form the seal block takes inside the page's script
// element, so expected pages can be built by plain concatenation.
std::string Hex(const std::vector<uint8_t> &bytes) { return package::ToLowerHex(bytes.data(), bytes.size()); }

// The block as the web build leaves it in the template: the magic, then zeros.
std::string EmptySealHex() {
    // The whole block is zero bytes with the magic copied over its start, so its hex text is
    // always twice kSealBlockSize characters long.
    std::vector<uint8_t> block(package::kSealBlockSize, 0);
    const std::string magic = ZEL_SEAL_MAGIC;
    std::copy(magic.begin(), magic.end(), block.begin());
    return Hex(block);
}

// The defaults give exactly one seal block and one prompt mark; the cases below pass an empty,
// doubled or shortened block, or a missing or doubled mark, to build templates FillPage must
// refuse.
std::string Template(const std::string &sealHex = EmptySealHex(),
                     const std::string &promptMark = "<!--zelfin-prompt-->") {
    return "<html><p id=\"instruction\">" + promptMark + "</p><script id=\"zelfin-seal\">" + sealHex +
           "</script></html>";
}

// Every sealed member gets 64 'a' characters as its digest text; only the block's bytes and size
// matter to the filling cases.
std::vector<uint8_t> SomeSeal() {
    package::Seal seal;
    for (const char *name : package::kSealedMembers) seal.push_back({name, std::string(64, 'a')});
    return package::FormatSeal(seal);
}

// One template variant, the size the seal block is cut or padded to, and whether FillPage must
// return a page.
struct FillCase {
    const char *name;
    std::string page;
    size_t blockSize;
    bool fills;
};

// Lets gtest print a case by its name instead of its long page string.
void PrintTo(const FillCase &c, std::ostream *os) { *os << c.name; }

class PageFilling : public testing::TestWithParam<FillCase> {};

TEST_P(PageFilling, FillsOnlyATemplateWithOneOfEachPlace) {
    const FillCase &c = GetParam();
    std::vector<uint8_t> block = SomeSeal();
    // resize pads with zeros or cuts the end off; at kSealBlockSize - 1 the block no longer fits
    // the template's place, and the last case expects no page.
    block.resize(c.blockSize, 0);
    // The prompt holds <, >, & and quotes, so the expected page checks that it is put in with HTML
    // escapes where the mark was, and the seal's hex where the empty block was.
    const std::optional<std::string> filled = FillPage(c.page, block, "<写真> & \"表\"");
    ASSERT_EQ(filled.has_value(), c.fills);
    if (!c.fills) return;
    EXPECT_EQ(*filled, "<html><p id=\"instruction\">&lt;写真&gt; &amp; &quot;表&quot;</p><script id=\"zelfin-seal\">" +
                           Hex(block) + "</script></html>");
}

// SealBlockCutShort drops the last two hex digits of this, which is one byte of the block.
const std::string kEmpty = EmptySealHex();

INSTANTIATE_TEST_SUITE_P(
    Cases, PageFilling,
    testing::Values(FillCase{"Template", Template(), package::kSealBlockSize, true},
                    FillCase{"NoSealBlock", Template(""), package::kSealBlockSize, false},
                    FillCase{"SealBlockTwice", Template(kEmpty + kEmpty), package::kSealBlockSize, false},
                    FillCase{"SealBlockCutShort", Template(kEmpty.substr(0, kEmpty.size() - 2)),
                             package::kSealBlockSize, false},
                    FillCase{"NoPromptMark", Template(kEmpty, ""), package::kSealBlockSize, false},
                    FillCase{"PromptMarkTwice", Template(kEmpty, "<!--zelfin-prompt--><!--zelfin-prompt-->"),
                             package::kSealBlockSize, false},
                    FillCase{"BlockOfAnotherSize", Template(), package::kSealBlockSize - 1, false}),
    [](const testing::TestParamInfo<FillCase> &info) { return std::string(info.param.name); });

// A package folder with a control list, ready to finish.
struct OpenPackage {
    // Declared first because members are initialised in declaration order, so dir.path() is ready
    // for tools.
    testsupport::TempDir dir;
    std::string tools = dir.path() + "/tools/";
    AuthoringVars vars;
    // Makes the tool and package folders and the data file. The six control-list lines start with
    // the folder question in code page 932; the finished page shows it converted and escaped.
    OpenPackage() {
        mkdir(tools.c_str(), 0755);
        vars.PackageFolder = dir.path() + "/package/";
        mkdir(vars.PackageFolder.c_str(), 0755);
        vars.DistributionPath = vars.PackageFolder + "patch";
        vars.DataFile = std::make_unique<package::DataFileWriter>(vars.PackageFolder + "zelfin.dat");
        for (const char *line : {"\x95\x5c\x8e\xa6\x82\xb7\x82\xe9<\x89\xe6\x91\x9c>", "90", "1", "lossless", "none", "none"})
            vars.ControlList.Add(line);
    }
    // Reads the finished page from the package folder as text.
    std::string Page() const {
        const auto bytes = testsupport::ReadFile(vars.PackageFolder + package::kPageName);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST(PackagePage, FinishingWritesThePageWithTheSealOfTheMembersAndTheQuestion) {
    OpenPackage p;
    testsupport::WriteFile(p.tools + package::kPageName, Template());
    const auto failed = FinishPackage(p.vars, p.tools, {});
    ASSERT_TRUE(failed.has_value());
    // The tool folder has no applier template or library: those copies fail,
    // the page does not.
    for (const FailedCopy &copy : *failed) EXPECT_NE(copy.to, p.vars.PackageFolder + package::kPageName);
    // The seal is taken again from the finished folder, so the expected hex is that of the members
    // as they were left.
    const std::optional<package::Seal> seal = package::SealOfFolder(p.vars.PackageFolder);
    ASSERT_TRUE(seal.has_value());
    EXPECT_EQ(p.Page(), "<html><p id=\"instruction\">表示する&lt;画像&gt;</p><script id=\"zelfin-seal\">" +
                            Hex(package::FormatSeal(*seal)) + "</script></html>");
}

TEST(PackagePage, WithoutATemplateNoPageAndAnEarlierOneGoes) {
    OpenPackage p;
    // A page left from an earlier finish, with no template in the tool folder: finishing must
    // remove it.
    testsupport::WriteFile(p.vars.PackageFolder + package::kPageName, Template());
    ASSERT_TRUE(FinishPackage(p.vars, p.tools, {}).has_value());
    EXPECT_FALSE(testsupport::FileExists(p.vars.PackageFolder + package::kPageName));
}

TEST(PackagePage, AnUnusableTemplateIsAFailedCopyAndLeavesNoPage) {
    OpenPackage p;
    testsupport::WriteFile(p.tools + package::kPageName, Template(""));
    const auto failed = FinishPackage(p.vars, p.tools, {});
    ASSERT_TRUE(failed.has_value());
    ASSERT_FALSE(failed->empty());
    // The page's failed copy is the last one listed, from the tool folder's template to the
    // package's page.
    EXPECT_EQ(failed->back().from, p.tools + package::kPageName);
    EXPECT_EQ(failed->back().to, p.vars.PackageFolder + package::kPageName);
    EXPECT_FALSE(testsupport::FileExists(p.vars.PackageFolder + package::kPageName));
}

TEST(PackagePage, TheCompletionListNamesThePageLast) {
    // The line break after zelfin.splice shows it is a whole line; the last flag decides whether
    // zelfin.html is listed, and it comes after zelfin.splice.
    const std::string text = CompletionText("patch.exe", false, true, true);
    EXPECT_NE(text.find("zelfin.splice\n"), std::string::npos);
    EXPECT_LT(text.find("zelfin.splice"), text.find("zelfin.html"));
    EXPECT_EQ(CompletionText("patch.exe", false, true, false).find("zelfin.html"), std::string::npos);
}

}  // namespace
