#pragma once
// The process grid of an MPI part: its distribution indexes with their
// process counts, the strides that number the processes, the block layout
// of a distributed index range, and the range of processes and local
// positions that an index range covers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDistributionIndex;
class CPartObject;
class CodeGenerator;

// One dimension of the grid that spans more than one process.
struct GridDimension {
    const CDistributionIndex* index = nullptr;
    std::string name;
    int64_t count = 1;
    // The product of the counts of the active dimensions before it: the
    // first one varies fastest.
    int64_t stride = 1;
};

class ProcessGrid {
public:
    ProcessGrid() = default;
    // The distribution indexes by name and process count, in declaration order.
    explicit ProcessGrid(const std::vector<std::pair<std::string, int64_t>>& counts);
    static ProcessGrid OfPart(const CPartObject* part);

    // The product of all counts, those of one process included.
    int64_t Size() const { return size_; }
    // The dimensions of more than one process, in declaration order.
    const std::vector<GridDimension>& Active() const { return active_; }
    // The first active dimension of that name, or null.
    const GridDimension* Find(const std::string& indexName) const;
    // A process's coordinate along the dimension, from its rank.
    static int64_t Coordinate(int64_t rank, const GridDimension& dimension) {
        return rank / dimension.stride % dimension.count;
    }
    // The rank of the process at the coordinates of the active dimensions.
    int64_t Rank(const std::vector<int64_t>& coordinates) const;
    // The generated text of the coordinate: the rank divided by the counts
    // of the active dimensions before it, modulo its own count.
    std::string CoordinateText(const std::string& rankName, const GridDimension& dimension,
                               const CodeGenerator& generator) const;

private:
    void Add(const CDistributionIndex* index, const std::string& name, int64_t count);

    int64_t size_ = 1;
    std::vector<GridDimension> active_;
};

// Points per process of a range over `count` processes, rounded up: the
// block of the last process may reach past the range.
int32_t BlockSize(int32_t lower, int32_t upper, int64_t count);

// A distribution index as the variables of a part use it.
struct DistributionInfo {
    // The smallest lower and the largest upper bound of the ranges of the
    // matching indexes.
    int32_t rangeLower = 0;
    int32_t rangeUpper = 0;
    int32_t blockSize = 1;
    int32_t stride = 1;
    // A range whose upper bound is known only at run time (an IN parameter
    // of the part): the bound's text, the same for every matching index.
    // Its blocks follow the same rule, computed where the program runs;
    // blockSize then means nothing.
    std::string rangeUpperText;
    bool RunTime() const { return !rangeUpperText.empty(); }
};

// The processes and local positions that an index range lo .. hi covers.
struct ProcessRange {
    int32_t firstProcess = 0;
    int32_t firstLocal = 0;
    int32_t localLower = 0;
    int32_t localUpper = 0;
    int32_t lastProcess = 0;
    int32_t lastLocal = 0;
    const CDistributionIndex* distributionIndex = nullptr;

    // Local positions count from 0 in C and from 1 in Fortran.
    static ProcessRange Of(const DistributionInfo& info, int32_t lo, int32_t hi, bool fortran,
                           const CDistributionIndex* index);
    // The range of the points shifted by s, carried into the neighbouring
    // blocks; coordinates outside the grid are kept.
    ProcessRange Shifted(int32_t shift) const;
};
