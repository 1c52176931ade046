// The seal: every package member checked against the hashes finishing wrote
// into the applier, before a line of it is parsed or the library is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/seal.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/own_seal.h"

namespace zelfin_test {
namespace {

using zelfin::Failure;

// A whole package, every member present, in folder; another colour makes
// another package: other old file, block and lists.
void MakePackage(const Folders &folders, uint32_t colour) {
    // A copy that fails is recorded as a test failure, but the package is still built.
    EXPECT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL"));
    // The width depends on colour: 0xFF0001 gives 41 and 0x0000FE gives 46, so the two packages
    // hold different old files.
    WriteJpeg(folders.target + "a.jpg", testsupport::MakePhotoLike(40 + static_cast<int>(colour & 7), 30, colour));
    PackageBuilder builder("94");
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 2, 2, testsupport::MakeSolid(8, 8, colour));
    builder.Write(folders.package);
    package::ContentList sums;
    package::AddContentSum(sums, "a.jpg", *package::Sha256OfFile(folders.target + "a.jpg"));
    // The content list holds the real hash of a.jpg as built.
    testsupport::WriteFile(folders.package + package::kContentListName, package::FormatContentList(sums));
    // Any hash will do here: nothing is applied.
    sums[0].hash = std::string(64, "0123456789abcdef"[colour & 15]);
    testsupport::WriteFile(folders.package + package::kResultListName, package::FormatContentList(sums));
}

// The seal of the folder as it stands, marked Filled, as finishing would write it into the
// applier. It is taken after MakePackage, so every member present is covered.
zelfin::SealSource SealOf(const std::string &folder) {
    zelfin::SealSource source;
    source.state = package::SealState::Filled;
    source.seal = *package::SealOfFolder(folder);
    return source;
}

struct Opened {
    Failure failure = Failure::None;
    std::string badMember;
    bool libraryLoaded = false;
    bool anythingParsed = false;
};

// A fresh Gra and RunState for each open. Whether the library was loaded is read from the
// NViewLibLoad pointer, and whether anything was parsed from any list or the data file holding
// content.
Opened Open(const std::string &folder, const zelfin::SealSource &seal) {
    Gra gra;
    zelfin::RunState state;
    Opened opened;
    opened.failure = zelfin::OpenPackage(gra, folder, state, nullptr, &opened.badMember, seal);
    opened.libraryLoaded = gra.NViewLibLoad != nullptr;
    opened.anythingParsed =
        state.controlList.Count() > 0 || state.dataFile != nullptr || state.contentList || state.resultList;
    return opened;
}

// How a member is changed after finishing.
enum class Tamper { FirstBit, MiddleBit, LastBit, FromAnotherPackage, Removed };

struct TamperRow {
    const char *name;
    const char *member;
    Tamper tamper;
};
void PrintTo(const TamperRow &row, std::ostream *os) { *os << row.name; }

void FlipBit(const std::string &path, Tamper where) {
    std::vector<uint8_t> bytes = testsupport::ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    // The first byte gets its low bit flipped, the middle byte its low bit, and the last byte its
    // high bit. An empty file stops the test instead.
    const size_t at = where == Tamper::FirstBit ? 0 : where == Tamper::LastBit ? bytes.size() - 1 : bytes.size() / 2;
    bytes[at] ^= where == Tamper::LastBit ? 0x80 : 0x01;
    testsupport::WriteFile(path, bytes);
}

class TamperedMember : public testing::TestWithParam<TamperRow> {};

TEST_P(TamperedMember, IsRefusedBeforeAnythingIsParsedOrLoaded) {
    const TamperRow &row = GetParam();
    Folders folders;
    MakePackage(folders, 0xFF0001);
    const zelfin::SealSource seal = SealOf(folders.package);
    // The untouched package must open and parse under this seal, so a later refusal can only come
    // from the tamper.
    const Opened intact = Open(folders.package, seal);
    ASSERT_EQ(intact.failure, Failure::None);
    ASSERT_TRUE(intact.anythingParsed);

    const std::string path = folders.package + row.member;
    switch (row.tamper) {
    case Tamper::Removed: ASSERT_TRUE(platform::DeleteFile(path)); break;
    case Tamper::FromAnotherPackage: {
        Folders other;
        MakePackage(other, 0x0000FE);
        std::vector<uint8_t> theirs = testsupport::ReadFile(other.package + row.member);
        // The library is the same build in both packages: another build's stands in.
        if (std::string(row.member) == package::kImageLibraryName) theirs.push_back(0);
        testsupport::WriteFile(path, theirs);
        break;
    }
    default: FlipBit(path, row.tamper); break;
    }
    const Opened opened = Open(folders.package, seal);
    EXPECT_EQ(opened.failure, Failure::BadPackage);
    // The refusal names the member that failed its hash.
    EXPECT_EQ(opened.badMember, row.member);
    // The check comes before the library is loaded and before any member is parsed.
    EXPECT_FALSE(opened.libraryLoaded);
    EXPECT_FALSE(opened.anythingParsed);
}

std::vector<TamperRow> TamperRows() {
    // Five members and five tampers give 25 rows, named like IniFirstBit or LibraryRemoved.
    static const std::vector<std::pair<const char *, const char *>> members = {
        {"Ini", "zelfin.ini"}, {"Dat", "zelfin.dat"}, {"Sum", "zelfin.sum"},
        {"Result", "zelfin.result"}, {"Library", "NVIEWLIB.DLL"}};
    // The rows keep c_str pointers into these strings, so the strings are static and outlive the
    // rows.
    static std::vector<std::string> names;
    std::vector<TamperRow> rows;
    const std::pair<const char *, Tamper> tampers[] = {{"FirstBit", Tamper::FirstBit},
                                                       {"MiddleBit", Tamper::MiddleBit},
                                                       {"LastBit", Tamper::LastBit},
                                                       {"FromAnotherPackage", Tamper::FromAnotherPackage},
                                                       {"Removed", Tamper::Removed}};
    // Reserving first keeps push_back from reallocating, which would move the strings and leave
    // the earlier pointers dangling.
    names.reserve(members.size() * std::size(tampers));
    for (const auto &[member, file] : members)
        for (const auto &[how, tamper] : tampers) {
            names.push_back(std::string(member) + how);
            rows.push_back({names.back().c_str(), file, tamper});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, TamperedMember, testing::ValuesIn(TamperRows()),
                         [](const testing::TestParamInfo<TamperRow> &info) { return std::string(info.param.name); });

// A member absent at finishing that turns up later would be read unchecked.
TEST(Seal, MemberAddedAfterFinishingIsRefused) {
    Folders folders;
    MakePackage(folders, 0xFF0001);
    // zelfin.result is gone before sealing, so the seal has no entry for it.
    ASSERT_TRUE(platform::DeleteFile(folders.package + package::kResultListName));
    const zelfin::SealSource seal = SealOf(folders.package);
    ASSERT_EQ(Open(folders.package, seal).failure, Failure::None);
    // Any well-formed line will do. The member's mere presence is refused.
    testsupport::WriteFile(folders.package + package::kResultListName, std::string(64, '5') + "  a.jpg\n");
    const Opened opened = Open(folders.package, seal);
    EXPECT_EQ(opened.failure, Failure::BadPackage);
    EXPECT_EQ(opened.badMember, "zelfin.result");
    EXPECT_FALSE(opened.anythingParsed);
}

// An empty block (the template, a package made before seals): a changed
// member is read as today.
TEST(Seal, EmptyBlockChecksNothing) {
    Folders folders;
    MakePackage(folders, 0xFF0001);
    // The data file is changed, yet with an empty seal source nothing is checked and the open
    // succeeds.
    FlipBit(folders.package + package::kDataFileName, Tamper::MiddleBit);
    EXPECT_EQ(Open(folders.package, zelfin::SealSource{}).failure, Failure::None);
}

TEST(Seal, MalformedBlockIsABrokenPackage) {
    Folders folders;
    MakePackage(folders, 0xFF0001);
    zelfin::SealSource malformed;
    // Only the state is set. Malformed is refused without looking at any hash, and before loading
    // or parsing.
    malformed.state = package::SealState::Malformed;
    const Opened opened = Open(folders.package, malformed);
    EXPECT_EQ(opened.failure, Failure::BadPackage);
    EXPECT_FALSE(opened.libraryLoaded);
    EXPECT_FALSE(opened.anythingParsed);
}

TEST(Seal, TheseTestsRunWithAnEmptyBlockOfTheirOwn) {
    package::Seal seal;
    // The test binary's own seal block is empty, which is why the other open tests pass their seal
    // in explicitly.
    EXPECT_EQ(zelfin::ReadOwnSeal(seal), package::SealState::Empty);
}

// The block as finishing writes it and the applier reads it.
struct BlockRow {
    const char *name;
    std::vector<uint8_t> (*make)();
    package::SealState state;
};
void PrintTo(const BlockRow &row, std::ostream *os) { *os << row.name; }

package::Seal SomeSeal() {
    package::Seal seal;
    // One entry for each sealed member, each with a hash of 64 'a's.
    for (const char *member : package::kSealedMembers) seal.push_back({member, std::string(64, 'a')});
    // The fourth entry's empty hash must survive formatting and reading back unchanged.
    seal[3].hash.clear();
    return seal;
}

class SealBlock : public testing::TestWithParam<BlockRow> {};

TEST_P(SealBlock, ReadsAsItsState) {
    const std::vector<uint8_t> block = GetParam().make();
    package::Seal seal;
    // ReadSeal reads straight from the block's first byte.
    EXPECT_EQ(package::ReadSeal(block.data(), seal), GetParam().state);
    if (GetParam().state == package::SealState::Filled) {
        const package::Seal expected = SomeSeal();
        ASSERT_EQ(seal.size(), expected.size());
        // Names and hashes must come back in the order they were formatted.
        for (size_t i = 0; i < seal.size(); ++i) {
            EXPECT_EQ(seal[i].name, expected[i].name);
            EXPECT_EQ(seal[i].hash, expected[i].hash);
        }
    }
}

std::vector<uint8_t> Formatted() { return package::FormatSeal(SomeSeal()); }
std::vector<uint8_t> Zeros() {
    // The magic followed by nothing but zeros reads as Empty.
    std::vector<uint8_t> block(package::kSealBlockSize, 0);
    std::copy_n(ZEL_SEAL_MAGIC, package::kSealMagicSize, block.begin());
    return block;
}
std::vector<uint8_t> OtherFormat() {
    std::vector<uint8_t> block = Formatted();
    // A well-formed block with the byte at offset 16 set to 2 must read as Malformed.
    block[16] = 2;
    return block;
}
std::vector<uint8_t> TooManyMembers() {
    std::vector<uint8_t> block = Formatted();
    // The count is one more than the number of sealed members.
    block[20] = static_cast<uint8_t>(std::size(package::kSealedMembers) + 1);
    return block;
}
std::vector<uint8_t> UnknownName() {
    std::vector<uint8_t> block = Formatted();
    // The first name field now starts with 'Z', which is no sealed member's name.
    block[package::kSealHeaderSize] = 'Z';
    return block;
}
std::vector<uint8_t> UnendedName() {
    std::vector<uint8_t> block = Formatted();
    // The first name field is filled completely with 'z', leaving no room for its end.
    std::fill_n(block.begin() + package::kSealHeaderSize, package::kSealNameSize, 'z');
    return block;
}

INSTANTIATE_TEST_SUITE_P(Rows, SealBlock,
                         testing::Values(BlockRow{"Formatted", Formatted, package::SealState::Filled},
                                         BlockRow{"Empty", Zeros, package::SealState::Empty},
                                         BlockRow{"OtherFormat", OtherFormat, package::SealState::Malformed},
                                         BlockRow{"TooManyMembers", TooManyMembers, package::SealState::Malformed},
                                         BlockRow{"UnknownName", UnknownName, package::SealState::Malformed},
                                         BlockRow{"UnendedName", UnendedName, package::SealState::Malformed}),
                         [](const testing::TestParamInfo<BlockRow> &info) { return std::string(info.param.name); });

// Finishing finds the block by its magic: only where it occurs exactly once,
// with a whole block after it.
TEST(SealBlockSearch, FindsOnlyASingleWholeBlock) {
    const std::vector<uint8_t> block = Zeros();
    // 100 bytes of 7 hold no magic, so no block is found.
    std::vector<uint8_t> program(100, 7);
    EXPECT_FALSE(package::FindSealBlock(program));
    program.insert(program.end(), block.begin(), block.end());
    // Appended after those 100 bytes, the block is found at offset 100.
    EXPECT_EQ(package::FindSealBlock(program), std::optional<size_t>(100));
    std::vector<uint8_t> twice = program;
    twice.insert(twice.end(), block.begin(), block.end());
    // A second copy means the magic occurs twice, so neither is chosen.
    EXPECT_FALSE(package::FindSealBlock(twice));
    std::vector<uint8_t> cut(program.begin(), program.end() - 1);
    // Cutting the last byte leaves the block incomplete, so it is not found.
    EXPECT_FALSE(package::FindSealBlock(cut));
}

// The template the authoring tool copies: one empty block, and sealing it
// gives a program that reads its own seal back.
TEST(SealBlockSearch, BuiltTemplateHasExactlyOneEmptyBlock) {
    // The built template is read from the distribution folder. A missing file reads as empty and
    // stops the test.
    const std::vector<uint8_t> program = testsupport::ReadFile(std::string(ZEL_DIST_DIR) + "/zelfin.exx");
    ASSERT_FALSE(program.empty());
    const std::optional<size_t> at = package::FindSealBlock(program);
    ASSERT_TRUE(at.has_value());
    package::Seal seal;
    // The template's only block reads as Empty, ready for finishing to fill.
    EXPECT_EQ(package::ReadSeal(program.data() + *at, seal), package::SealState::Empty);
}

}  // namespace
}  // namespace zelfin_test
