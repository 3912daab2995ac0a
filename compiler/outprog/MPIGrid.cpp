/*
 * Numbers the processes of a grid and maps index ranges onto blocks of points. Add gives each
 * dimension the stride that Rank multiplies by and CoordinateText divides out again.
 * ProcessRange::Of splits bounds into process and local position by the block size, and Shifted
 * moves the result without needing the distribution again.
 */
#include "outprog/MPIGrid.h"

#include <cassert>

#include "codegen/CodeGenerator.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"

ProcessGrid::ProcessGrid(const std::vector<std::pair<std::string, int64_t>>& counts) {
    for (const auto& [name, count] : counts)
        Add(nullptr, name, count);
}

ProcessGrid ProcessGrid::OfPart(const CPartObject* part) {
    ProcessGrid grid;
    for (const CDistributionIndex* index : part->GetDistributionIndexes())
        grid.Add(index, index->GetIdentifierRef().GetNameOrEmpty(), index->GetSize());
    return grid;
}

void ProcessGrid::Add(const CDistributionIndex* index, const std::string& name, int64_t count) {
    // Counts 2, 1, 3 give strides 1 and 2: the dimension of one process counts in size_ but takes
    // no coordinate.
    const int64_t stride = active_.empty() ? 1 : active_.back().stride * active_.back().count;
    size_ *= count;
    if (count > 1)
        active_.push_back(GridDimension{index, name, count, stride});
}

const GridDimension* ProcessGrid::Find(const std::string& indexName) const {
    for (const GridDimension& dimension : active_)
        if (dimension.name == indexName)
            return &dimension;
    return nullptr;
}

int64_t ProcessGrid::Rank(const std::vector<int64_t>& coordinates) const {
    assert(coordinates.size() == active_.size() && "one coordinate per active dimension");
    int64_t rank = 0;
    for (size_t k = 0; k < active_.size(); ++k)
        rank += coordinates[k] * active_[k].stride;
    return rank;
}

std::string ProcessGrid::CoordinateText(const std::string& rankName, const GridDimension& dimension,
                                        const CodeGenerator& generator) const {
    std::string text = rankName;
    // Dividing by the earlier counts one by one equals dividing by the stride: with counts 2, 3, 4
    // the third coordinate is rank/2/3 modulo 4.
    for (const GridDimension& before : active_) {
        if (&before == &dimension || before.name == dimension.name)
            break;
        text += "/" + std::to_string(before.count);
    }
    return generator.ModText(text, std::to_string(dimension.count));
}

int32_t BlockSize(int32_t lower, int32_t upper, int64_t count) {
    assert(count > 0 && "a distribution index spans at least one process");
    // Widened before subtracting, so extreme bounds cannot overflow; 10 points over 4 processes
    // give blocks of 3.
    const int64_t points = int64_t{upper} - lower + 1;
    return static_cast<int32_t>((points + count - 1) / count);
}

namespace {

// Division rounding towards minus infinity.
int32_t FloorDivide(int32_t value, int32_t divisor) {
    int32_t quotient = value / divisor;
    // C++ division truncates towards zero, so -1 / 4 gives 0 and is lowered to -1 here.
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

}  // namespace

ProcessRange ProcessRange::Of(const DistributionInfo& info, int32_t lo, int32_t hi, bool fortran,
                              const CDistributionIndex* index) {
    ProcessRange range;
    const int32_t block = info.blockSize;
    // Needs a nonzero block and bounds not below rangeLower, as / and % truncate. With rangeLower
    // 1 and block 3, index 5 is process 1, local 1, or local 2 in Fortran.
    range.firstProcess = (lo - info.rangeLower) / block;
    range.firstLocal = (lo - info.rangeLower) % block;
    range.localLower = 0;
    range.localUpper = block - 1;
    range.lastProcess = (hi - info.rangeLower) / block;
    range.lastLocal = (hi - info.rangeLower) % block;
    range.distributionIndex = index;
    if (fortran) {
        ++range.firstLocal;
        ++range.localLower;
        ++range.localUpper;
        ++range.lastLocal;
    }
    return range;
}

ProcessRange ProcessRange::Shifted(int32_t shift) const {
    ProcessRange range = *this;
    const int32_t block = localUpper - localLower + 1;
    const auto carry = [&](int32_t& process, int32_t& local) {
        const int32_t position = local + shift;
        // Subtracting localLower makes the carry work for both bases. From local 0 in C with block
        // 3, a shift of -1 gives the process before, local 2.
        const int32_t blocks = FloorDivide(position - localLower, block);
        process += blocks;
        local = position - blocks * block;
    };
    carry(range.firstProcess, range.firstLocal);
    carry(range.lastProcess, range.lastLocal);
    return range;
}
