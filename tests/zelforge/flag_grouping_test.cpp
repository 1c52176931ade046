// From flagged cells to rectangles: the scan that skips unflagged runs a
// word at a time, and the grouping of each flagged cell with its neighbours
// at the picture's edges, across word boundaries and between neighbours.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zelforge/detection/rectangle_grouping.h"

namespace {

using zelforge::CellFlags;
using zelforge::ChangeRect;

// One row of the NextFlagged table; from is where the scan starts, and expected is the index
// returned, which is the flag count when no set flag lies at or after from.
struct NextCase {
    const char *name;
    const char *flags;  // '1' set, anything else not
    int32_t from;
    int32_t expected;
};

// The names put word boundaries every 8 flags: index 7 ends the first word and 8 starts the
// second, so twenty flags make two whole words and a four-flag tail. "StartsInsideAWord" shows
// that a set flag before from is never found.
const NextCase kNextCases[] = {
    {"NothingSet", "00000000000000000000", 0, 20},
    {"Empty", "", 0, 0},
    {"FirstOfAll", "10000000000000000000", 0, 0},
    {"LastOfAWord", "00000001000000000000", 0, 7},
    {"FirstOfTheSecondWord", "00000000100000000000", 0, 8},
    {"InTheTailAfterWholeWords", "00000000000000000001", 0, 19},
    {"StartsPastOne", "10000000000000000100", 1, 17},
    {"StartsOnOne", "00000000000100000000", 11, 11},
    {"StartsInsideAWord", "01000000000000000000", 3, 20},
    {"ShorterThanAWord", "00010", 0, 3},
    {"StartsAtTheEnd", "11111", 5, 5},
};

class NextFlaggedScan : public testing::TestWithParam<NextCase> {};

TEST_P(NextFlaggedScan, FindsTheFirstSetFromWhereItStarts) {
    const NextCase &c = GetParam();
    std::vector<uint8_t> flags;
    // Any character but '1' becomes 0, so only the string's length and its ones matter.
    for (const char *p = c.flags; *p; ++p) flags.push_back(*p == '1' ? 1 : 0);
    // The end passed is the flag count, so a scan started at the end, as in "StartsAtTheEnd",
    // returns it unchanged.
    const auto end = static_cast<int32_t>(flags.size());
    EXPECT_EQ(zelforge::NextFlagged(flags.data(), c.from, end), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NextFlaggedScan, testing::ValuesIn(kNextCases),
                         [](const testing::TestParamInfo<NextCase> &info) { return info.param.name; });

// Rectangles are {x, y, width, height} in pixels. For "InteriorCell", cell (5,5) with its
// neighbours spans columns and rows 4 to 6, so x = 4 × 4 = 16 and width = 3 × 4 = 12.
struct GroupCase {
    const char *name;
    int32_t pictureWidth;
    int32_t pictureHeight;
    std::vector<std::pair<int32_t, int32_t>> flagged;  // cells (column, row)
    std::vector<ChangeRect> expected;
};

// Cells of 4 pixels; a flagged cell's rectangle takes in its neighbours.
const GroupCase kGroupCases[] = {
    {"NothingFlagged", 40, 40, {}, {}},
    {"InteriorCell", 40, 40, {{5, 5}}, {{16, 16, 12, 12}}},
    {"TopLeftCorner", 40, 40, {{0, 0}}, {{0, 0, 8, 8}}},
    {"BottomRightCornerCutShort", 38, 39, {{9, 9}}, {{32, 32, 6, 7}}},
    {"LastColumnCutShort", 38, 40, {{9, 3}}, {{32, 8, 6, 12}}},
    {"TwoCellsApartJoin", 40, 40, {{1, 1}, {4, 1}}, {{0, 0, 24, 12}}},
    {"DiagonalTwoApartJoin", 40, 40, {{1, 1}, {3, 3}}, {{0, 0, 20, 20}}},
    {"FarApartAcrossWordsStayApart", 80, 8, {{7, 0}, {16, 0}}, {{24, 0, 12, 8}, {60, 0, 12, 8}}},
    {"OnlyInTheRowsTail", 76, 40, {{18, 4}}, {{68, 12, 8, 12}}},
    {"OneColumnPicture", 3, 80, {{0, 2}, {0, 18}}, {{0, 4, 3, 12}, {0, 68, 3, 12}}},
};

class Grouping : public testing::TestWithParam<GroupCase> {};

TEST_P(Grouping, CoversFlaggedCellsAndTheirNeighbours) {
    const GroupCase &c = GetParam();
    CellFlags cells;
    cells.cellSize = 4;
    cells.pictureWidth = c.pictureWidth;
    cells.pictureHeight = c.pictureHeight;
    // Rounding up keeps a partial cell at the right or bottom edge, and its rectangle is cut at
    // the picture's edge. For example, 38 pixels give 10 columns, so cell 9 with neighbour 8
    // starts at 32 and is 38 − 32 = 6 wide.
    cells.columns = (c.pictureWidth + 3) / 4;
    cells.rows = (c.pictureHeight + 3) / 4;
    cells.flags.assign(static_cast<size_t>(cells.columns) * cells.rows, 0);
    for (const auto &[x, y] : c.flagged) cells.flags[static_cast<size_t>(y) * cells.columns + x] = 1;
    // The whole vector is compared, so the number and order of rectangles both count. In
    // "TwoCellsApartJoin" the neighbour spans 0–2 and 3–5 touch and merge into one rectangle 24
    // pixels wide, while 6–8 and 15–17 in "FarApartAcrossWordsStayApart" stay apart.
    EXPECT_EQ(zelforge::GroupFlaggedCells(cells), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Grouping, testing::ValuesIn(kGroupCases),
                         [](const testing::TestParamInfo<GroupCase> &info) { return info.param.name; });

// With the cells that differ given: a group's rectangle shrinks to those of
// its cells (flagged ones and their neighbours) that differ; a group with
// none keeps the neighbours.
struct DifferingCase {
    const char *name;
    std::vector<std::pair<int32_t, int32_t>> flagged;    // cells (column, row)
    std::vector<std::pair<int32_t, int32_t>> differing;  // cells (column, row)
    std::vector<ChangeRect> expected;
};

// Every case uses a 40 × 40 picture of 10 × 10 cells. In "TwoApartStillJoin" the rings still make
// one group, whose rectangle spans only the differing columns 1 to 4: x = 4, width 16.
const DifferingCase kDifferingCases[] = {
    {"OnlyTheFlaggedCellDiffers", {{5, 5}}, {{5, 5}}, {{20, 20, 4, 4}}},
    {"ABlockFlaggedWithItsRing", {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}}, {{5, 4}, {5, 5}}, {{20, 16, 4, 8}}},
    {"ANeighbourThatDiffersJoins", {{5, 5}}, {{5, 5}, {6, 6}}, {{20, 20, 8, 8}}},
    {"DifferingBeyondTheRingIsLeftOut", {{5, 5}}, {{5, 5}, {8, 5}}, {{20, 20, 4, 4}}},
    {"NoCellDiffersKeepsTheRing", {{5, 5}}, {}, {{16, 16, 12, 12}}},
    {"TwoApartStillJoin", {{1, 1}, {4, 1}}, {{1, 1}, {4, 1}}, {{4, 4, 16, 4}}},
    {"EachGroupByItsOwnCells", {{1, 1}, {8, 8}}, {{1, 1}, {8, 8}, {9, 9}}, {{4, 4, 4, 4}, {32, 32, 8, 8}}},
};

class GroupingByDiffering : public testing::TestWithParam<DifferingCase> {};

TEST_P(GroupingByDiffering, CoversOnlyCellsThatDiffer) {
    const DifferingCase &c = GetParam();
    CellFlags cells;
    cells.cellSize = 4;
    cells.pictureWidth = 40;
    cells.pictureHeight = 40;
    cells.columns = 10;
    cells.rows = 10;
    cells.flags.assign(100, 0);
    std::vector<uint8_t> differing(100, 0);
    for (const auto &[x, y] : c.flagged) cells.flags[static_cast<size_t>(y) * 10 + x] = 1;
    for (const auto &[x, y] : c.differing) differing[static_cast<size_t>(y) * 10 + x] = 1;
    EXPECT_EQ(zelforge::GroupFlaggedCells(cells, differing), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GroupingByDiffering, testing::ValuesIn(kDifferingCases),
                         [](const testing::TestParamInfo<DifferingCase> &info) { return info.param.name; });

}  // namespace
