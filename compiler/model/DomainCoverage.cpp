/*
 * Works out which points of a needed domain are still not calculated by cutting boxes out of it.
 * Subtract splits two boxes into their overlap and the rests on both sides. DomainCoverage starts
 * with the whole needed box and, in Cover, replaces each piece that a new box touches by its
 * rests, until none is left. Boxes of conditional domains go to AddPending, which matches them
 * with boxes of the opposite couple and hands the overlaps back to Cover.
 */
#include "model/DomainCoverage.h"

#include "model/DomainObject.h"
#include "model/IndexObject.h"

// The bounds are copied, so cutting a box never changes the index objects. A null domain gives a
// box without ranges.
IndexBox::IndexBox(CDomainObject* domain) : domain_(domain) {
    std::vector<CIndexObject*> indexes;
    if (domain)
        domain->GetIndexes(indexes);
    ranges_.reserve(indexes.size());
    for (CIndexObject* index : indexes)
        ranges_.push_back({index, index->GetLower(), index->GetUpper()});
}

// The pointer leads into this box, and Subtract narrows the range through it.
IndexBoxRange* IndexBox::FindRange(const CIndexObject* index) {
    for (IndexBoxRange& range : ranges_) {
        if (IsSameIndex(*range.index, *index))
            return &range;
    }
    return nullptr;
}

IndexBox IndexBox::WithRange(size_t position, int32_t lower, int32_t upper) const {
    IndexBox piece = *this;
    piece.ranges_[position].lower = lower;
    piece.ranges_[position].upper = upper;
    return piece;
}

// For 1..10 minus 4..12, this box becomes 4..10, restThis gets 1..3 and restOther gets 11..12.
bool IndexBox::Subtract(const IndexBox& other, std::vector<IndexBox>& restThis, std::vector<IndexBox>& restOther) {
    if (ranges_.size() != other.ranges_.size())
        return false;
    // The lists may hold pieces of earlier calls; the lengths let a failure at a later index take
    // back only what this call added.
    const size_t thisLength = restThis.size();
    const size_t otherLength = restOther.size();
    IndexBox work = other;
    // Cutting 4..6 by 4..6 out of 1..10 by 1..10 leaves 1..3 and 7..10 over the full second range,
    // then 4..6 by 1..3 and 4..6 by 7..10.
    for (size_t k = 0; k < work.ranges_.size(); ++k) {
        IndexBoxRange& r = work.ranges_[k];
        IndexBoxRange* s = FindRange(r.index);
        if (!s || s->lower > r.upper || s->upper < r.lower) {
            restThis.erase(restThis.begin() + static_cast<std::ptrdiff_t>(thisLength), restThis.end());
            restOther.erase(restOther.begin() + static_cast<std::ptrdiff_t>(otherLength), restOther.end());
            return false;
        }
        // The two boxes may list their indexes in different orders, so the position is taken from
        // the match and not from k.
        const size_t own = static_cast<size_t>(s - ranges_.data());
        // Earlier ranges are already clipped to the overlap, so the pieces
        // cut here do not overlap those cut before.
        if (s->lower < r.lower) {
            restThis.push_back(WithRange(own, s->lower, r.lower - 1));
            s->lower = r.lower;
        }
        if (s->upper > r.upper) {
            restThis.push_back(WithRange(own, r.upper + 1, s->upper));
            s->upper = r.upper;
        }
        if (r.lower < s->lower) {
            restOther.push_back(work.WithRange(k, r.lower, s->lower - 1));
            r.lower = s->lower;
        }
        if (r.upper > s->upper) {
            restOther.push_back(work.WithRange(k, s->upper + 1, r.upper));
            r.upper = s->upper;
        }
    }
    // Done last, so that the rests cut above keep the original domain.
    if (CDomainObject* parent = domain_ ? domain_->GetParentDomain() : nullptr)
        domain_ = parent;
    return true;
}

// A null domain still gives one uncovered box, without ranges, which only another box without
// ranges can cover.
DomainCoverage::DomainCoverage(CDomainObject* needed) : needed_(needed) { uncovered_.emplace_back(needed); }

bool DomainCoverage::Cover(const IndexBox& box) {
    if (IsComplete())
        return false;
    if (IsConditionalPart(box.GetDomain())) {
        AddPending(box);
        return true;
    }
    std::vector<IndexBox> rests;
    std::vector<IndexBox> scratch;
    bool covered = false;
    for (size_t k = 0; k < uncovered_.size();) {
        // A copy, because Subtract narrows the box it is called on.
        IndexBox piece = uncovered_[k];
        if (piece.Subtract(box, rests, scratch)) {
            uncovered_.erase(uncovered_.begin() + static_cast<std::ptrdiff_t>(k));
            covered = true;
        } else {
            ++k;
        }
    }
    // The rests lie outside the box, so they need not be compared with it again.
    uncovered_.insert(uncovered_.end(), rests.begin(), rests.end());
    return covered;
}

// With 1..6 of one half pending and 4..10 of the other arriving, 4..6 is matched, 1..3 goes back
// to pending and 7..10 joins the work list.
void DomainCoverage::AddPending(const IndexBox& box) {
    std::vector<IndexBox> work{box};
    std::vector<IndexBox> matched;
    // The work list grows while it is walked: index, never hold references.
    for (size_t w = 0; w < work.size(); ++w) {
        std::vector<IndexBox> rests;
        for (size_t p = 0; p < pending_.size();) {
            IndexBox overlap = pending_[p];
            const IndexBox current = work[w];
            // Subtract has to come last: it appends to both lists, so it may run only for opposite
            // halves.
            if (overlap.GetRanges().size() != current.GetRanges().size() ||
                !CDomainObject::IsOppositeCouple(current.GetDomain(), overlap.GetDomain()) ||
                !overlap.Subtract(current, rests, work)) {
                ++p;
                continue;
            }
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(p));
            matched.push_back(overlap);
        }
        pending_.insert(pending_.end(), rests.begin(), rests.end());
    }
    pending_.insert(pending_.end(), work.begin(), work.end());
    // Cover can come back here when the parent is conditional too, and then changes pending_, so
    // the walk over pending_ must be finished.
    for (const IndexBox& overlap : matched)
        Cover(overlap);
}

bool DomainCoverage::IsConditionalPart(CDomainObject* domain) const {
    if (!domain || !domain->HasParentDomain())
        return false;
    if (!needed_ || !needed_->HasParentDomain())
        return true;
    // When both domains are conditional, one that already contains the needed domain is cut out
    // directly and does not wait for its couple.
    return CDomainObject::FindContaining(needed_, domain) != domain;
}
