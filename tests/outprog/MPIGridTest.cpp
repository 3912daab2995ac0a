// The process grid of MPI parts: strides and grid sizes, the coordinates of
// a rank and their generated texts, block sizes of ranges that the process
// count does not divide, and the processes and local positions of a range,
// shifted across block borders.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "codegen/CodeGeneratorC.h"
#include "codegen/CodeGeneratorF.h"
#include "outprog/MPIGrid.h"

namespace {

using Counts = std::vector<std::pair<std::string, int64_t>>;

TEST(ProcessGrid, ActiveDimensionsTheirStridesAndTheGridSize) {
    struct Case {
        Counts counts;
        int64_t size;
        std::vector<std::pair<std::string, int64_t>> strides;  // active dimensions in order
    };
    const Case cases[] = {
        {{}, 1, {}},
        {{{"i", 4}}, 4, {{"i", 1}}},
        {{{"i", 4}, {"j", 3}}, 12, {{"i", 1}, {"j", 4}}},
        // A count of one adds nothing but its factor of the size.
        {{{"i", 1}, {"j", 3}, {"k", 2}}, 6, {{"j", 1}, {"k", 3}}},
        {{{"i", 2}, {"j", 1}, {"k", 5}}, 10, {{"i", 1}, {"k", 2}}},
        {{{"i", 1}, {"j", 1}}, 1, {}},
    };
    for (const Case& c : cases) {
        const ProcessGrid grid(c.counts);
        EXPECT_EQ(grid.Size(), c.size);
        std::vector<std::pair<std::string, int64_t>> strides;
        for (const GridDimension& dimension : grid.Active())
            strides.emplace_back(dimension.name, dimension.stride);
        EXPECT_EQ(strides, c.strides) << c.size;
    }
}

TEST(ProcessGrid, CoordinatesOfEveryRankNumberItAgain) {
    const ProcessGrid grid(Counts{{"i", 4}, {"one", 1}, {"j", 3}});
    ASSERT_EQ(grid.Active().size(), 2u);
    const GridDimension& i = grid.Active()[0];
    const GridDimension& j = grid.Active()[1];
    // Rank 7: 7 MOD 4 along i, (7 / 4) MOD 3 along j.
    EXPECT_EQ(ProcessGrid::Coordinate(7, i), 3);
    EXPECT_EQ(ProcessGrid::Coordinate(7, j), 1);
    for (int64_t rank = 0; rank < grid.Size(); ++rank) {
        const int64_t ci = ProcessGrid::Coordinate(rank, i);
        const int64_t cj = ProcessGrid::Coordinate(rank, j);
        EXPECT_TRUE(ci >= 0 && ci < 4 && cj >= 0 && cj < 3) << rank;
        EXPECT_EQ(grid.Rank({ci, cj}), rank);
    }
    EXPECT_EQ(grid.Find("j"), &j);
    EXPECT_EQ(grid.Find("one"), nullptr);
    EXPECT_EQ(grid.Find("k"), nullptr);
}

TEST(ProcessGrid, CoordinateTextsInCAndFortran) {
    const ProcessGrid grid(Counts{{"i", 4}, {"j", 3}, {"k", 2}});
    CodeGeneratorC c;
    CodeGeneratorF fortran;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"(IPROC_ID)%4", "MOD(IPROC_ID, 4)"},
        {"(IPROC_ID/4)%3", "MOD(IPROC_ID/4, 3)"},
        {"(IPROC_ID/4/3)%2", "MOD(IPROC_ID/4/3, 2)"},
    };
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(grid.CoordinateText("IPROC_ID", grid.Active()[k], c), expected[k].first);
        EXPECT_EQ(grid.CoordinateText("IPROC_ID", grid.Active()[k], fortran), expected[k].second);
    }
}

TEST(BlockSize, RoundsUpWhereTheCountDoesNotDivide) {
    struct Case {
        int32_t lower, upper;
        int64_t count;
        int32_t block;
    };
    const Case cases[] = {
        {1, 10, 2, 5},  {1, 10, 3, 4}, {1, 10, 4, 3}, {0, 11, 3, 4},     {1, 10, 10, 1},
        {1, 10, 12, 1}, {-5, 5, 2, 6}, {1, 1, 4, 1},  {1, 1000, 7, 143},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockSize(c.lower, c.upper, c.count), c.block) << c.lower << ".." << c.upper << " / " << c.count;
}

// The points of each process cover the range once, in order.
TEST(BlockSize, BlocksCoverTheRangeAndOnlyTheLastReachesPastIt) {
    for (int32_t points = 1; points <= 30; ++points) {
        for (int64_t count = 1; count <= 8; ++count) {
            const int32_t block = BlockSize(1, points, count);
            EXPECT_GE(block * count, points);
            EXPECT_LT((block - 1) * count, points) << "the smallest block that covers";
        }
    }
}

struct RangeCase {
    int32_t lo, hi;
    bool fortran;
    ProcessRange range;  // distribution index left null
};

TEST(ProcessRange, FirstAndLastProcessesWithTheirLocalPositions) {
    DistributionInfo info;  // 1 .. 10 over 3 processes: blocks of 4
    info.rangeLower = 1;
    info.rangeUpper = 10;
    info.blockSize = 4;
    const RangeCase cases[] = {
        {1, 10, false, {0, 0, 0, 3, 2, 1, nullptr}}, {1, 10, true, {0, 1, 1, 4, 2, 2, nullptr}},
        {2, 9, false, {0, 1, 0, 3, 2, 0, nullptr}},  {5, 8, false, {1, 0, 0, 3, 1, 3, nullptr}},
        {6, 6, true, {1, 2, 1, 4, 1, 2, nullptr}},
    };
    for (const RangeCase& c : cases) {
        const ProcessRange r = ProcessRange::Of(info, c.lo, c.hi, c.fortran, nullptr);
        EXPECT_EQ(std::vector<int32_t>(
                      {r.firstProcess, r.firstLocal, r.localLower, r.localUpper, r.lastProcess, r.lastLocal}),
                  std::vector<int32_t>({c.range.firstProcess, c.range.firstLocal, c.range.localLower,
                                        c.range.localUpper, c.range.lastProcess, c.range.lastLocal}))
            << c.lo << ".." << c.hi << (c.fortran ? " Fortran" : " C");
    }
}

TEST(ProcessRange, ShiftsCarryIntoTheNeighbouringBlocks) {
    DistributionInfo info;  // 1 .. 10 over 2 processes: blocks of 5
    info.rangeLower = 1;
    info.rangeUpper = 10;
    info.blockSize = 5;
    struct Case {
        int32_t lo, hi, shift;
        bool fortran;
        std::vector<int32_t> fields;  // firstProcess, firstLocal, lastProcess, lastLocal
    };
    const Case cases[] = {
        {1, 9, 1, false, {0, 1, 1, 4}},    // a(i+1) over 1 .. 9 reads 2 .. 10
        {2, 10, -1, false, {0, 0, 1, 3}},  // a(i-1) over 2 .. 10 reads 1 .. 9
        {1, 10, 1, false, {0, 1, 2, 0}},   // past the last block: coordinate 2 is kept
        {1, 10, -1, true, {-1, 5, 1, 4}},  // before the first block in Fortran
        {3, 4, 7, false, {1, 4, 2, 0}},   {3, 4, -7, false, {-1, 0, -1, 1}}, {3, 3, 0, false, {0, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        const ProcessRange r = ProcessRange::Of(info, c.lo, c.hi, c.fortran, nullptr).Shifted(c.shift);
        EXPECT_EQ(std::vector<int32_t>({r.firstProcess, r.firstLocal, r.lastProcess, r.lastLocal}), c.fields)
            << c.lo << ".." << c.hi << " shifted by " << c.shift;
        EXPECT_EQ(r.localUpper - r.localLower + 1, 5);
    }
}

}  // namespace
