#pragma once
// Covering a domain that a read needs with the domains its writers calculate:
// rectangular index boxes are cut out of the uncovered rest one by one;
// pieces of a conditional domain wait until the piece of its opposite couple
// over the same points has been calculated too.
#include <cstddef>
#include <cstdint>
#include <vector>

class CDomainObject;
class CIndexObject;

struct IndexBoxRange {
    CIndexObject* index;
    // Inclusive at both ends.
    int32_t lower;
    int32_t upper;
};

class IndexBox {
public:
    // One range per index of the domain, in the domain's index order, with
    // the indexes' determined values.
    explicit IndexBox(CDomainObject* domain);

    CDomainObject* GetDomain() const { return domain_; }
    const std::vector<IndexBoxRange>& GetRanges() const { return ranges_; }
    // The range on the same index (matched by name), or null.
    IndexBoxRange* FindRange(const CIndexObject* index);

    // When the two boxes overlap, this box becomes the overlap (raised to its
    // domain's parent domain), the parts of this box outside the other are
    // appended to restThis and those of the other outside this box to
    // restOther; true. Without overlap nothing changes: false.
    bool Subtract(const IndexBox& other, std::vector<IndexBox>& restThis, std::vector<IndexBox>& restOther);

private:
    // A copy with the range at the position set to [lower, upper].
    IndexBox WithRange(size_t position, int32_t lower, int32_t upper) const;

    CDomainObject* domain_;
    std::vector<IndexBoxRange> ranges_;
};

class DomainCoverage {
public:
    explicit DomainCoverage(CDomainObject* needed);

    bool IsComplete() const { return uncovered_.empty(); }
    // Cuts the box out of the uncovered rest; a piece of a conditional domain
    // waits among the pending boxes instead. True when it covered something
    // or was put aside.
    bool Cover(const IndexBox& box);
    // Matches the box against the pending pieces of its opposite couple and
    // covers the points that both halves have calculated.
    void AddPending(const IndexBox& box);
    // Whether a box of the domain covers only where its couple also does.
    bool IsConditionalPart(CDomainObject* domain) const;

    const std::vector<IndexBox>& GetUncovered() const { return uncovered_; }
    const std::vector<IndexBox>& GetPending() const { return pending_; }

private:
    CDomainObject* needed_;
    std::vector<IndexBox> uncovered_;
    std::vector<IndexBox> pending_;
};
