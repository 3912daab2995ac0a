/*
 * Describes one call inside a part, whether a COMPUTE or a function call, and checks the calls of
 * a program. Within a part, CheckCalls has CallsByCallee group the call sites by name, then
 * CompareWith holds the later calls of a group against its first; disagreements are warnings and
 * the check still succeeds. Across parts, CheckRecursion follows the call sites from caller to
 * callee and fails when a call leads back to a part whose calls are still being followed. Both
 * checks read the call sites, and CheckCalls also marks them as compared.
 */
#include "model/CallSite.h"

#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic/MessageTable.h"
#include "basic/TargetLanguage.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

// amax1, amin1, dmax1 and dmin1 in the table of arithmetic functions.
constexpr int kFirstMinMaxFunction = 23;
constexpr int kLastMinMaxFunction = 26;

// The ranges of one argument's domain that count in a comparison: those of
// more than one point.
std::vector<const CIndexObject*> CountedRanges(const CDomainObject& domain) {
    // A range of one point adds no dimension to the comparison: row 3 of a matrix with columns
    // 1..10 counts one range and pairs with a plain 1..10.
    std::vector<CIndexObject*> indexes;
    domain.GetIndexes(indexes);
    std::vector<const CIndexObject*> counted;
    for (const CIndexObject* index : indexes) {
        if (!index->IsOnePoint())
            counted.push_back(index);
    }
    return counted;
}

// One less than the number of points: 1 to 10 gives 9. The widening comes before the subtraction,
// whose result may not fit in 32 bits.
int64_t Extent(const CIndexObject& index) { return int64_t{index.GetUpper()} - index.GetLower(); }

// Warns where the domains two arguments are passed on differ.
void CompareArgumentDomains(const char* name, int number, const CActualParameter& a, const CActualParameter& b) {
    const CDomainObject* domainA = a.GetPassedDomain();
    const CDomainObject* domainB = b.GetPassedDomain();
    if (!domainA && !domainB)
        return;
    if (!domainA || !domainB || domainA->GetPointCount() != domainB->GetPointCount()) {
        CVelixObject::ReportWarning2(&a, &b, kMsgDomainRanges, {name, number});
        return;
    }
    const std::vector<const CIndexObject*> rangesA = CountedRanges(*domainA);
    const std::vector<const CIndexObject*> rangesB = CountedRanges(*domainB);
    const size_t paired = std::min(rangesA.size(), rangesB.size());
    for (size_t k = 0; k < paired; ++k) {
        const CIndexObject& x = *rangesA[k];
        const CIndexObject& y = *rangesB[k];
        const int range = static_cast<int>(k) + 1;
        // The boundary is compared only for equal extents: 1..10 against 2..11 warns of the
        // boundary, 1..10 against 1..12 of the extent. Names are compared in either case.
        if (Extent(x) != Extent(y))
            CVelixObject::ReportWarning2(&a, &b, kMsgRangeExtent, {name, number, range});
        else if (x.GetLower() != y.GetLower())
            CVelixObject::ReportWarning2(&a, &b, kMsgRangeBoundary, {name, number, range});
        if (!x.IsSameName(y))
            CVelixObject::ReportWarning2(&a, &b, kMsgRangeIndexes, {name, number, range});
    }
    // The ranges without a partner on either side: 3 against 1 gives 4 - 2 = 2 warnings.
    const size_t leftOver = rangesA.size() + rangesB.size() - 2 * paired;
    for (size_t k = 0; k < leftOver; ++k)
        CVelixObject::ReportWarning2(&a, &b, kMsgDomainShape, {name, number});
}
}  // namespace

CVelixObject* CallSite::GetObject() const {
    assert((compute != nullptr) != (function != nullptr) && "a call site is a COMPUTE or a function call");
    if (compute)
        return compute;
    return function;
}

const char* CallSite::GetName() const { return GetObject()->GetName(); }

const IdentifierRef& CallSite::GetIdentifierRef() const {
    return compute ? compute->GetIdentifierRef() : function->GetIdentifierRef();
}

TypeCode CallSite::GetType() const { return compute ? kTypeCodeVoid : TypeCodeOf(function->GetType()); }

bool CallSite::IsArithmeticFunction(TargetLanguage target) const {
    const auto* arithmetic = DynCast<CFormulaArithmeticFunction>(function);
    if (!arithmetic)
        return false;
    const int id = arithmetic->GetFunctionId();
    const bool minMax = id >= kFirstMinMaxFunction && id <= kLastMinMaxFunction;
    return !(minMax && !IsFortranTarget(target));
}

CActualParameter* CallSite::FirstArgument(CVelixObject::ChildIterator& it) const {
    return GetObject()->FirstActualParameter(it);
}

CActualParameter* CallSite::NextArgument(CVelixObject::ChildIterator& it) const {
    return GetObject()->NextActualParameter(it);
}

int CallSite::CountArguments() const { return static_cast<int>(GetObject()->GetChildren().size()); }

int CallSite::CountLeadingInArguments() const {
    int count = 0;
    CVelixObject::ChildIterator it;
    for (CActualParameter* argument = FirstArgument(it); argument; argument = NextArgument(it)) {
        // An IN argument after the first RESULT is not counted: IN, IN, RESULT, IN gives 2.
        if (argument->GetParameterKind() == kParamResult)
            break;
        ++count;
    }
    return count;
}

bool CallSite::CompareWith(const CallSite& other) const {
    const char* name = GetName();
    if (CountArguments() != other.CountArguments()) {
        CVelixObject::ReportWarning2(GetObject(), other.GetObject(), kMsgArgumentCount, {name});
        return true;
    }
    // Differences in kind are gathered into one warning for the whole call, while types and
    // domains are reported argument by argument with its number, counted from 1.
    bool kindsDiffer = false;
    CVelixObject::ChildIterator itA;
    CVelixObject::ChildIterator itB;
    CActualParameter* a = FirstArgument(itA);
    CActualParameter* b = other.FirstArgument(itB);
    for (int number = 1; a && b; ++number, a = NextArgument(itA), b = other.NextArgument(itB)) {
        if (a->GetParameterKind() != b->GetParameterKind())
            kindsDiffer = true;
        if (a->GetType() != b->GetType())
            CVelixObject::ReportWarning2(a, b, kMsgArgumentTypes, {name, number});
        CompareArgumentDomains(name, number, *a, *b);
    }
    if (kindsDiffer)
        CVelixObject::ReportWarning2(GetObject(), other.GetObject(), kMsgInArgumentCount, {name});
    return true;
}

std::vector<std::vector<size_t>> CallsByCallee(const std::vector<CallSite>& calls) {
    std::vector<std::vector<size_t>> groups;
    std::unordered_map<std::string_view, size_t> groupOf;
    for (size_t k = 0; k < calls.size(); ++k) {
        const IdentifierRef& identifier = calls[k].GetIdentifierRef();
        if (!identifier.IsSet()) {
            groups.push_back({k});
            continue;
        }
        // The map keeps a position in groups, which stays right as groups grows, and its keys are
        // views, so the names have to outlive it. For callees P, Q, P the result is {0, 2}, {1}.
        const auto [found, added] = groupOf.try_emplace(identifier.GetEntry()->Name(), groups.size());
        if (added)
            groups.emplace_back();
        groups[found->second].push_back(k);
    }
    return groups;
}

bool CPartObject::CheckCalls() {
    for (const std::vector<size_t>& group : CallsByCallee(callSites_)) {
        const CallSite* first = nullptr;
        for (size_t k : group) {
            CallSite& call = callSites_[k];
            if (call.compared)
                continue;
            if (first)
                first->CompareWith(call);
            else
                first = &call;
            // Set for the first call as well, so a repeated check gives none of these warnings
            // again.
            call.compared = true;
        }
    }
    return true;
}

namespace {

// The part or function of the program that a call reaches, or null for an
// external or an unknown name.
const CPartObject* CalledPart(const CallSite& call) {
    const CVelixObject* callee =
        call.compute ? call.compute->GetIdentifierRef().GetObject() : call.function->GetCallee();
    return callee && IsPartKind(callee->GetKind()) ? Cast<CPartObject>(callee) : nullptr;
}

}  // namespace

bool CProgramObject::CheckRecursion() const {
    // A walk of the call graph with a stack of its own, however deep the
    // calls nest: a call to a part that is still on the stack closes a cycle.
    enum Visit { kUnvisited, kOnStack, kDone };
    // Shared by all roots, so the calls of a part are followed once; operator[] adds a new part as
    // kUnvisited, the enumerator of value 0.
    std::unordered_map<const CPartObject*, Visit> visits;
    bool ok = true;
    for (const CVelixObject* child : GetChildren()) {
        const CPartObject* root = DynCast<CPartObject>(child);
        if (!root || visits[root] != kUnvisited)
            continue;
        std::vector<std::pair<const CPartObject*, size_t>> stack{{root, 0}};
        visits[root] = kOnStack;
        while (!stack.empty()) {
            auto& [part, next] = stack.back();
            const std::vector<CallSite>& calls = part->GetCallSites();
            if (next == calls.size()) {
                // part refers into the top entry, so it has to be used before pop_back.
                visits[part] = kDone;
                stack.pop_back();
                continue;
            }
            // Moves on before the callee is pushed, so that the walk resumes at the following
            // call; emplace_back below may move the stack's entries, after which part and next
            // must not be used.
            const CallSite& call = calls[next++];
            const CPartObject* callee = CalledPart(call);
            if (!callee)
                continue;
            Visit& visit = visits[callee];
            // With A calling B and B calling A, the call in B is reported and the walk goes on to
            // find others. A callee marked kDone passes: two parts may call a third without a
            // cycle.
            if (visit == kOnStack) {
                call.GetObject()->ReportError(kMsgRecursiveCall, {call.GetName()});
                ok = false;
            } else if (visit == kUnvisited) {
                visit = kOnStack;
                stack.emplace_back(callee, 0);
            }
        }
    }
    return ok;
}
