// Operators of an MPI unit that holds blocks: loops over the process's own
// points, single points on their owner, global index values, neighbour
// transfers for references across a block border, the gathering of a
// distributed array on the root for its output and its scattering from the
// root after input.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"
#include "outprog/MPIVariant.h"
#include "outprog/OutPrgOperatorParts.h"

using namespace operator_parts;

// Writes the parallel source code of operators whose variables are split into blocks over a grid
// of MPI processes. GenerateForDomain plans how the loops are split and hands over to
// CUDACommonOperator; OpenLoops, GenerateFor and VariableElementText supply the distributed bounds
// and elements. A reference that leaves its block goes through PlanCrossings and MakeTransfers,
// whose messages are inserted at loopMark_, ahead of the loops, and kept in transfers_ while the
// domain is written. Output and input use GatherOnRoot and ScatterFromRoot, where fullMode_ and
// wholeCopies_ make the inherited code work on the root's whole array.
bool ConstantSubscript(CFormulaVariable* reference, const CIndexObject& dimension, const FormulaTextContext& context,
                       int32_t& value) {
    CVelixObject::ChildIterator it;
    for (CIndexCondition* condition = reference->FirstIndexCondition(it); condition;
         condition = reference->NextIndexCondition(it)) {
        if (!condition->GetIndex() || !IsSameIndex(*condition->GetIndex(), dimension))
            continue;
        // The first condition on this dimension decides: if its formula does not qualify, the
        // function gives up instead of looking at later conditions. An equality such as i=3 is
        // reduced to its right operand, and value is written only on success.
        CFormula* e = condition->GetFormula();
        while (e && e->GetKind() == kKindFormulaOperator && Cast<CFormulaOperator>(e)->GetCode() == kOpEqual)
            e = Cast<CFormulaOperator>(e)->GetRight();
        if (!e || !e->IsConstant() || e->GetType() != kTypeInteger)
            return false;
        // The point stays in 64 bits until it has been compared with the range; it is narrowed
        // after that.
        const int64_t point = e->Evaluate(context).value.ToInteger();
        // An upper bound sized at run time is known only there.
        if (point < dimension.GetLower() || (!dimension.IsRunTimeSize() && point > dimension.GetUpper()))
            return false;
        value = static_cast<int32_t>(point);
        return true;
    }
    return false;
}

// Recognises a subscript that is an index moved by a fixed distance: i, i+2, 2+i and i-2 are
// accepted, with shifts 0, 2, 2 and -2. 3-i is refused, since its position falls as the index
// rises, and so is i+j, where neither side is an integer constant. After a false result index may
// be null or left over from a partial match, so a caller may use it only after true.
bool ShiftedIndexSubscript(CFormula* formula, const FormulaTextContext& context, CIndexObject*& index, int32_t& shift) {
    const auto constant = [&context](CFormula* e, int32_t& value) {
        if (!e || !e->IsConstant() || e->GetType() != kTypeInteger)
            return false;
        value = e->Evaluate(context).value.ToInteger();
        return true;
    };
    const auto indexOf = [](CFormula* e) -> CIndexObject* {
        auto* variable = e ? DynCast<CFormulaVariable>(e) : nullptr;
        return variable ? DynCast<CIndexObject>(variable->GetDeclaration()) : nullptr;
    };
    CFormula* e = formula;
    while (e && e->GetKind() == kKindFormulaOperator && Cast<CFormulaOperator>(e)->GetCode() == kOpEqual)
        e = Cast<CFormulaOperator>(e)->GetRight();
    shift = 0;
    if ((index = indexOf(e)))
        return true;
    auto* node = e ? DynCast<CFormulaOperator>(e) : nullptr;
    if (!node || !node->GetRight())
        return false;
    // The constant may stand on either side of a sum, so both orders are tried. For a difference
    // just the left operand may be the index, and the constant is negated.
    int32_t value = 0;
    switch (node->GetCode()) {
    case kOpAdd:
        if ((index = indexOf(node->GetLeft())) && constant(node->GetRight(), value)) {
            shift = value;
            return true;
        }
        if ((index = indexOf(node->GetRight())) && constant(node->GetLeft(), value)) {
            shift = value;
            return true;
        }
        return false;
    case kOpSubtract:
        if ((index = indexOf(node->GetLeft())) && constant(node->GetRight(), value)) {
            shift = -value;
            return true;
        }
        return false;
    default: return false;
    }
}

namespace {

std::string Decimal(int64_t value) { return std::to_string(value); }

// "+n", "-n" or nothing.

std::string SignedOffset(int64_t value) {
    // The text is appended directly to a subscript. Writing the sign apart from the magnitude
    // avoids "+-2", and an empty result for zero leaves the subscript a plain name.
    if (value == 0)
        return std::string();
    return (value > 0 ? "+" : "-") + Decimal(std::abs(value));
}

// Whether the domain holds every point of the variable: the same ranges,
// and no condition that leaves points out.
bool CoversVariable(const CDomainObject* domain, const CVariableObject& variable) {
    if (!domain || domain->Compare(variable.GetDomain(), false, false) != kRelationEqual)
        return false;
    // Ranges sized at run time compare by their lower bounds alone: only the
    // variable's own domain surely holds all of its points.
    if (domain != variable.GetDomain() && (domain->IsRunTimeSize() || variable.GetDomain()->IsRunTimeSize()))
        return false;
    // A condition on a parent domain leaves out points as well, so the whole chain of parents has
    // to be free of conditions before the domain counts as complete.
    for (const CDomainObject* d = domain; d; d = d->GetParentDomain()) {
        std::vector<CFormula*> conditions;
        d->GetConditions(conditions);
        if (!conditions.empty())
            return false;
    }
    return true;
}

}  // namespace

// The cast is unchecked: an MPIOperator may only stand inside an MPIFunction.
MPIFunction* MPIOperator::Function() { return static_cast<MPIFunction*>(FindEnclosingFunction()); }

// In full mode no index counts as distributed. That one answer switches the loops, subscripts and
// bounds written here back to the inherited ones, which then run over the variable's whole range.
const GridDimension* MPIOperator::DimensionOf(const CVelixNamedObject* index) {
    return fullMode_ ? nullptr : Function()->DimensionOf(index);
}

// The name of a whole copy replaces the variable's own only in full mode. GatherOnRoot enters the
// copy in wholeCopies_ after leaving full mode, so the variable's name still means the process's
// block while the blocks are being received and copied. The name is appended to text, not
// assigned.
void MPIOperator::GetLocalName(const CVelixNamedObject* object, std::string& text) {
    if (fullMode_) {
        for (const auto& [variable, whole] : wholeCopies_) {
            if (static_cast<const CVelixNamedObject*>(variable) == object) {
                text += whole;
                return;
            }
        }
    }
    CUDACommonOperator::GetLocalName(object, text);
}

// Three cases need the index's declared range: a single point whose value is being written, work
// on the root's whole copy, and a unit that holds no blocks. Otherwise the function supplies the
// bounds of the block that a process stores.
void MPIOperator::GetIndexBounds(const CIndexObject* index, IndexBounds& bounds, int32_t shift) {
    if (substituting_ || fullMode_ || !Function()->HoldsBlocks())
        CUDACommonOperator::GetIndexBounds(index, bounds, shift);
    else
        Function()->GetIndexBounds(index, bounds, shift);
}

bool MPIOperator::IsLocalIndex(const CIndexObject* index) {
    return !DimensionOf(index) && CUDACommonOperator::IsLocalIndex(index);
}

// A distributed loop runs over the local positions given by LocalLoopBounds or SegmentBounds, so
// the inherited shift of the loop variable must not be applied on top of them.
int32_t MPIOperator::LoopShift(const CIndexObject* index) {
    return DimensionOf(index) ? 0 : CUDACommonOperator::LoopShift(index);
}

// Opens the loops over a process's own points. Before them it writes an owner test for each
// distributed index that is a single point, and it records loopMark_, the place where transfers
// and block starts are inserted later. CloseLoops must be called with the same list, because the
// tests are counted under its address.
bool MPIOperator::OpenLoops(CDomainObject* domain, OpenedList& opened) {
    if (fullMode_ || !Function()->HoldsBlocks())
        return CUDACommonOperator::OpenLoops(domain, opened);
    CodeGenerator& generator = Generator();
    // What a reduction inside the operator's loops needs before its loops
    // is made before the operator's: it may be a transfer.
    if (combinePending_ && domain == currentDomain_ && reductionLoops_.empty()) {
        // Cleared before the call, so that loops opened from inside the combining do not start it
        // a second time.
        combinePending_ = false;
        if (!CombinePerPointReductions(domain))
            return false;
    }
    // Loops of a reduction nested in the operator's domain keep the operator's mark, so whatever
    // they need is still placed before the outermost loop. The mark is taken before the owner
    // tests are written: code inserted there runs on the neighbours too, which have to send
    // although they do not own the point.
    if (!currentDomain_ || reductionLoops_.empty()) {
        loopMark_ = generator.MarkInsertPoint();
        loopMarkInSingle_ = false;
    }
    // A single point of a distributed index is computed by its owner alone.
    for (CIndexObject* index : IndexesOf(domain)) {
        const GridDimension* dimension = IsLoopIndex(index) ? nullptr : DimensionOf(index);
        if (!dimension)
            continue;
        // Lower and upper bound of a single point are equal, so the range covers one process and
        // firstProcess is its coordinate. With blocks of 25 points from 1, point 30 lies 29 past
        // the start and belongs to coordinate 1.
        const ProcessRange range = ProcessRange::Of(Function()->DistributionOf(*dimension), index->GetLower(),
                                                    index->GetUpper(), !generator.IsCLanguage(), dimension->index);
        generator.AddIfThenCompare(Function()->GetCoordinateName(dimension->index), kOpEqual,
                                   Decimal(range.firstProcess), false);
        // Counted per list of opened loops, so that a nest inside another one closes just its own
        // tests.
        ++ownerGuards_[&opened];
    }
    return CUDACommonOperator::OpenLoops(domain, opened);
}

// Closes in the reverse order of OpenLoops: the loops first, then one END IF for each owner test
// that was written around them.
bool MPIOperator::CloseLoops(OpenedList& opened) {
    const bool result = CUDACommonOperator::CloseLoops(opened);
    const auto guards = ownerGuards_.find(&opened);
    if (guards == ownerGuards_.end())
        return result;
    for (int32_t guard = 0; guard < guards->second; ++guard)
        Generator().AddEndIf();
    // The entry has to go: SharesReduction takes a non-empty map as a sign that an owner test is
    // still open, and a later list may have the same address.
    ownerGuards_.erase(guards);
    return result;
}

// Inside an owner test the code runs on part of the processes. A reduction's result computed there
// would be missing on the others, so it is not shared while a test is open.
bool MPIOperator::SharesReduction(const std::vector<CIndexObject*>& indexes, CFormula* reduced) {
    if (!ownerGuards_.empty())
        return false;
    return CUDACommonOperator::SharesReduction(indexes, reduced);
}

// Turns the place before the loops into a region that one thread executes. Code that inserts at
// loopMark_ has to call this first, as BlockStart and MakeTransfers do, because the call moves the
// mark. Without OpenMP it does nothing, and a second call for the same mark does nothing either.
void MPIOperator::EnterSingleBeforeLoops() {
    if (loopMarkInSingle_ || !UsesOpenMP())
        return;
    CodeGenerator& generator = Generator();
    generator.PushInsertPoint(loopMark_);
    generator.AddOpenMP_PushState();
    generator.AddOpenMP_EnsureNotParallelOrSingle();
    generator.AddOpenMP_SetWait();
    // The new mark lies between saving and restoring the OpenMP state, so later insertions for the
    // same loops land inside the region instead of opening further ones.
    const CommandPosition inside = generator.MarkInsertPoint();
    generator.AddOpenMP_PopState();
    generator.PopInsertPoint();
    loopMark_ = inside;
    loopMarkInSingle_ = true;
}

bool MPIOperator::MayAccumulateInTarget() {
    // A process's partial sums per point are its own: it adds them column by
    // column as a sequential program adds into its target (without threads,
    // which would share the rows).
    if (writingPartials_)
        return !UsesOpenMP() && !Function()->Program().WithCUDA() && !Generator().IsCLanguage();
    // Apart from the partial sums, a unit that holds blocks does not accumulate in the target at
    // all; other units follow the inherited rule.
    return !Function()->HoldsBlocks() && CUDACommonOperator::MayAccumulateInTarget();
}

// While columnPartial_ names an array of partial sums, the accumulation goes to that array's
// element instead of the operator's target. Earlier contents of text are dropped in that case.
bool MPIOperator::ColumnTargetText(CDomainObject* domain, std::string& text) {
    if (columnPartial_.empty())
        return CUDACommonOperator::ColumnTargetText(domain, text);
    text.clear();
    return DomainElementText(columnPartial_, domain, true, text);
}

// For a distributed index the loop covers local positions: those of the current segment if the
// loop is split, otherwise the operator's whole share of the block. The segment's kind and piece
// must have been set before, by GenerateForDomain or by the passes of the innermost loop.
bool MPIOperator::GenerateFor(CIndexObject* index) {
    const GridDimension* dimension = DimensionOf(index);
    if (!dimension)
        return CUDACommonOperator::GenerateFor(index);
    // The inherited version is bypassed for a distributed index, so the OpenMP handling of the
    // loop has to be started here.
    if (UsesOpenMP())
        OnLoop(index, *this);
    const Segment* segment = SegmentOf(index);
    Generator().AddFor(LocalName(index),
                       segment ? Function()->SegmentBounds(index, *dimension, segment->kind, segment->lowDepth,
                                                           segment->highDepth, segment->piece)
                               : Function()->LocalLoopBounds(index, *dimension),
                       std::string());
    return true;
}

// A distributed single point is written as its local position when it serves as a subscript. While
// substituting_ is set the inherited text is used instead, because FormulaVariableText then wants
// the point's value and not its place in a block.
bool MPIOperator::SubstitutedIndexText(CIndexObject* index, std::string& text) {
    const GridDimension* dimension = substituting_ ? nullptr : DimensionOf(index);
    if (!dimension)
        return CUDACommonOperator::SubstitutedIndexText(index, text);
    // The point's local position on its owner.
    const ProcessRange range = ProcessRange::Of(Function()->DistributionOf(*dimension), index->GetLower(),
                                                index->GetUpper(), !Generator().IsCLanguage(), dimension->index);
    text += Decimal(range.firstLocal);
    return true;
}

// Writes an index that is used as a value in a formula. The loop variable holds a local position,
// so a distributed index needs the start of its block added; otherwise every process would
// calculate with the values of the first block.
bool MPIOperator::FormulaVariableText(CFormulaVariable* variable, std::string& text, ParameterKind mode, int& level) {
    CVelixObject* declaration = variable->GetDeclaration();
    auto* index = declaration ? DynCast<CIndexObject>(declaration) : nullptr;
    if (!index || fullMode_ || !Function()->HoldsBlocks())
        return CUDACommonOperator::FormulaVariableText(variable, text, mode, level);
    if (FindFixedIndex(index)) {
        // A single point's value is its value in the whole range.
        substituting_ = true;
        // The flag also redirects GetIndexBounds and SubstitutedIndexText, so it is set for this
        // one call and reset before returning.
        const bool result = CUDACommonOperator::FormulaVariableText(variable, text, mode, level);
        substituting_ = false;
        return result;
    }
    const GridDimension* dimension = DimensionOf(index);
    if (!dimension)
        return CUDACommonOperator::FormulaVariableText(variable, text, mode, level);
    // The global value of the local position: the block's first value plus it.
    MPIFunction* function = Function();
    const DistributionInfo& info = function->DistributionOf(*dimension);
    const std::string blockStart = BlockStart(*dimension, index);
    GetLocalName(index, text);
    // With a range starting at 0, local positions from 1 and blocks of 25, position 3 at
    // coordinate 2 becomes 3-1+50 = 52; that block holds 50 to 74.
    text += SignedOffset(int64_t{info.rangeLower} - function->LocalLower()) + "+" + blockStart;
    // The text is now a sum. The level lets the caller put it in parentheses where a product or
    // another tighter operator surrounds it.
    level = kTextAdditive;
    return true;
}

// Returns the name of a local variable that holds the number of points before the process's block,
// which is its coordinate times the block size: 2*25 = 50 at coordinate 2. The assignment is
// placed before the loops, so the product is not recalculated at each point.
std::string MPIOperator::BlockStart(const GridDimension& dimension, const CIndexObject* index) {
    EnterSingleBeforeLoops();
    MPIFunction* function = Function();
    const std::string name = index->GetIdentifierRef().GetNameOrEmpty();
    const std::string blockStart = function->DeclareLocalVariable(kTypeCodeInteger, "IPROC_" + name);
    CodeGenerator& generator = Generator();
    generator.PushInsertPoint(loopMark_);
    generator.AddAssignment(blockStart,
                            function->GetCoordinateName(dimension.index) + "*" + function->BlockSizeText(dimension));
    generator.PopInsertPoint();
    return blockStart;
}

// Subscript for a dimension held whole that is read at a distributed index, as when a complete
// table is read inside a distributed loop. If both indexes are distributed, or neither is, the
// inherited subscript is right.
std::string MPIOperator::CrossIndexSubscript(CIndexObject* index, CIndexObject* other) {
    const GridDimension* dimension = DimensionOf(index) ? nullptr : DimensionOf(other);
    if (!dimension)
        return CUDACommonOperator::CrossIndexSubscript(index, other);
    // A whole dimension read at the global value of a distributed index.
    MPIFunction* function = Function();
    const DistributionInfo& info = function->DistributionOf(*dimension);
    const std::string blockStart = BlockStart(*dimension, other);
    CodeGenerator& generator = Generator();
    // C subscripts count from the dimension's lower bound.
    const int64_t lower = generator.IsCLanguage() ? int64_t{index->GetLower()} : 0;
    // In C, with local positions from 0, a range from 1, a whole dimension declared from 1 and
    // blocks of 25, the constant is 1-0-1 = 0. Position 3 at coordinate 2 then gives 3+50 = 53,
    // the zero-based place of the value 54.
    return LocalName(other) + SignedOffset(int64_t{info.rangeLower} - function->LocalLower() - lower) + "+" +
           blockStart;
}

namespace {

// The references of a formula to variables with subscripts; stops at a
// reduction, whose loops a split domain would write once per segment.
class SubscriptedReferences : public CFormulaVisitor {
public:
    void VisitVariable(CFormulaVariable* node) override {
        CVelixObject::ChildIterator it;
        // A reference without subscripts reads the point being calculated, which lies in the
        // process's own block, so it cannot need a transfer and is not collected.
        if (node->FirstIndexCondition(it))
            references.push_back(node);
        CFormulaVisitor::VisitVariable(node);
    }
    void VisitReductionFunction(CFormulaReductionFunction*) override { Stop(); }

    std::vector<CFormulaVariable*> references;
};

}  // namespace

// Finds the loops worth splitting into border points and an interior whose points read just the
// process's own block, and how deep the borders are. An empty result means that the domain is
// written as one nest. Splitting changes the order of the points, so it is limited to assignments
// whose points may be calculated in any order and that contain no reduction.
std::vector<MPIOperator::Segment> MPIOperator::PlanSegments(CDomainObject* domain) {
    MPIFunction* function = Function();
    auto* assume = DynCast<COperatorAssume>(GetSource());
    if (!domain || fullMode_ || !function->HoldsBlocks() || !assume || !assume->GetFormula() || !IsOrderFree(assume))
        return {};
    SubscriptedReferences finder;
    finder.Visit(assume->GetFormula());
    if (finder.IsStopped())
        return {};
    CVariableRef* target = assume->GetTarget();
    const CVariableObject* written = target && target->IsVariable() ? target->GetVariable() : nullptr;
    std::vector<Segment> segments;
    // PlanCrossings looks up the enclosing loops, and the domain's loops are not open yet, so the
    // domain is made current for the search. The loop below leaves with break rather than return
    // to make sure the previous domain is put back.
    CDomainObject* outer = currentDomain_;
    currentDomain_ = domain;
    bool splittable = true;
    for (CFormulaVariable* reference : finder.references) {
        CVariableObject* variable = ReferencedVariable(reference);
        if (!variable || !function->IsDistributedVariable(variable))
            continue;
        // Crossings are planned silently here. An unsupported subscript merely prevents the split;
        // VariableElementText plans the same reference again with reporting on and issues the
        // error.
        std::vector<Crossing> crossed;
        // Reading what the loops write, a point would see another
        // segment's values in another order.
        if (variable == written || reference->GetDeclaration() == written ||
            !PlanCrossings(reference, variable, false, crossed)) {
            splittable = false;
            break;
        }
        for (const Crossing& entry : crossed) {
            // A single point has no loop that could be split.
            if (entry.fixed)
                continue;
            auto segment = std::find_if(segments.begin(), segments.end(),
                                        [&entry](const Segment& each) { return each.index == entry.loopIndex; });
            if (segment == segments.end())
                segment = segments.insert(segments.end(), Segment{entry.loopIndex});
            // The deepest reach on each side counts for all references together: x(i-1), x(i-3)
            // and x(i+2) give a low depth of 3 and a high depth of 2.
            int32_t& depth = entry.shift > 0 ? segment->highDepth : segment->lowDepth;
            depth = std::max(depth, std::abs(entry.shift));
        }
    }
    currentDomain_ = outer;
    if (!splittable)
        return {};
    return segments;
}

// The pointer leads into segments_ and becomes invalid when that vector is assigned or cleared.
// Null means that the loop is not split.
MPIOperator::Segment* MPIOperator::SegmentOf(const CIndexObject* index) {
    for (Segment& segment : segments_)
        if (segment.index == index)
            return &segment;
    return nullptr;
}

// Chooses the split loop whose segments can follow one another inside the other loops, instead of
// repeating the whole nest for each of them. Null leaves the splitting to the nests of
// GenerateForDomain.
CIndexObject* MPIOperator::InnermostSplitLoop(CDomainObject* domain) {
    // Kernels take their loops apart otherwise; a condition of the domain
    // may stand inside the innermost loop.
    if (segments_.empty() || !domain || Function()->Program().WithCUDA())
        return nullptr;
    std::vector<CFormula*> conditions;
    std::vector<bool> negations;
    CollectConditions(domain, conditions, negations);
    if (!conditions.empty())
        return nullptr;
    assert(!sourceLoopOrder_ && "segments are planned only where the points may run in any order");
    std::vector<CIndexObject*> loops;
    for (CIndexObject* index : InNestingOrder(IndexesOf(domain)))
        if (IsLoopIndex(index))
            loops.push_back(index);
    // A single loop has no outer loops to share, so its segments are written as separate nests.
    if (loops.size() < 2)
        return nullptr;
    return SegmentOf(loops.back()) ? loops.back() : nullptr;
}

// Lists the loops that the innermost split index is written as, in the order of the points. With
// borders on both sides and an interior split that has a head but no tail, the list is: low
// segment, interior head, interior core, high segment. It needs innermostLoop_ and segments_ to be
// set already.
void MPIOperator::PlanInnermostPasses() {
    innermostPasses_.clear();
    const Segment* segment = innermostLoop_ ? SegmentOf(innermostLoop_) : nullptr;
    if (!segment)
        return;
    const std::optional<MPIFunction::InteriorSplit> split =
        Function()->SplitInterior(innermostLoop_, *DimensionOf(innermostLoop_), segment->lowDepth, segment->highDepth);
    for (int kind = FirstKind(*segment); kind <= LastKind(*segment); ++kind) {
        const auto each = static_cast<SegmentKind>(kind);
        if (each != kSegmentInterior || !split) {
            innermostPasses_.emplace_back(each, InteriorPiece::kWhole);
            continue;
        }
        // The positions that every process runs in a loop of their own,
        // whose length the compiler knows; the points in the same order.
        if (split->head)
            innermostPasses_.emplace_back(each, InteriorPiece::kHead);
        innermostPasses_.emplace_back(each, InteriorPiece::kCore);
        if (split->tail)
            innermostPasses_.emplace_back(each, InteriorPiece::kTail);
    }
}

// Run before each nest, since the previous nest left the innermost segment at its last pass.
void MPIOperator::StartInnermostPasses() {
    Segment* segment = innermostLoop_ ? SegmentOf(innermostLoop_) : nullptr;
    if (!segment)
        return;
    innermostPass_ = 0;
    std::tie(segment->kind, segment->piece) = innermostPasses_.front();
}

// The number of loops that share the outer loops of one nest, 1 if the innermost loop is not
// split. The body belongs in each of them, with NextInnermostPass called between two bodies and
// not after the last one.
int32_t MPIOperator::InnermostPasses() { return innermostLoop_ ? static_cast<int32_t>(innermostPasses_.size()) : 1; }

// Closes the current innermost loop and opens the next one while the outer loops stay open. Kind
// and piece have to change before GenerateFor, which takes the bounds from them;
// VariableElementText also reads the kind to choose its tests.
bool MPIOperator::NextInnermostPass() {
    Segment* segment = SegmentOf(innermostLoop_);
    assert(segment && innermostPass_ + 1 < innermostPasses_.size() && "a pass follows only within the segments");
    Generator().AddEndFor();
    std::tie(segment->kind, segment->piece) = innermostPasses_[++innermostPass_];
    return GenerateFor(innermostLoop_);
}

// Generates the operator for one domain, as one nest or as one nest per combination of segments,
// and releases the receive buffers afterwards. The state it sets up (transfers, segments, passes,
// pending reductions) is valid for this domain alone and is cleared before it returns.
bool MPIOperator::GenerateForDomain(CDomainObject* domain) {
    const auto* assume = DynCast<COperatorAssume>(GetSource());
    // What the operator calculates is the same for each of its FOR domains.
    const bool firstDomain =
        !domain || !assume || assume->GetDomains().empty() || *assume->GetDomains().begin() == domain;
    if (const auto* op = DynCast<COperator>(GetSource()); op && firstDomain) {
        VariableList calculated;
        DomainList domains;
        op->GetCalculated(calculated, domains);
        for (const CVariableObject* variable : calculated)
            if (variable)
                Function()->VariableWritten(variable);
    }
    // Operators of the same group may compute the points that an input
    // leaves alone, which the root gathers first: their threads are done
    // before the input's single region starts.
    if (UsesOpenMP() && ReadsPartOfBlocks()) {
        Generator().PushInsertPoint(GetCommentMark());
        Generator().AddOpenMP_SetWait();
        Generator().PopInsertPoint();
    }
    // Transfers are remembered per reference, and the same formula is written again for another
    // domain, whose loops may reach other neighbours. Keeping the old entries would make it read
    // buffers that have already been released.
    transfers_.clear();
    // The per-point reductions are combined before the first segment's loops.
    combinePending_ = domain && Function()->HoldsBlocks();
    // The three steps build on one another: the innermost loop is chosen among the planned
    // segments, and its passes are derived from that loop's segment.
    segments_ = PlanSegments(domain);
    innermostLoop_ = InnermostSplitLoop(domain);
    PlanInnermostPasses();
    bool result = true;
    if (segments_.empty()) {
        result = CUDACommonOperator::GenerateForDomain(domain);
    } else {
        // Every combination of segments, the first index's outermost: the
        // points before the interior, which read the previous blocks, the
        // interior, and the points after it. The innermost loop's segments
        // follow one another inside the other loops.
        std::vector<Segment*> nests;
        // The list keeps pointers into segments_, which therefore must not grow or be reassigned
        // until the loop below has ended.
        for (Segment& segment : segments_) {
            segment.kind = FirstKind(segment);
            if (!innermostLoop_ || segment.index != innermostLoop_)
                nests.push_back(&segment);
        }
        // Counts through the combinations like an odometer, the last index fastest. Two split
        // indexes with three kinds each give nine nests, or three if the second one is the
        // innermost loop, whose segments are written within each nest. If no other index is split,
        // the list is empty and the loop ends after one nest.
        for (;;) {
            StartInnermostPasses();
            // The call stands before the previous result in the expression, so the remaining nests
            // are generated, and their errors reported, even after a failure.
            result = CUDACommonOperator::GenerateForDomain(domain) && result;
            size_t k = nests.size();
            while (k > 0 && nests[k - 1]->kind == LastKind(*nests[k - 1])) {
                nests[k - 1]->kind = FirstKind(*nests[k - 1]);
                --k;
            }
            if (k == 0)
                break;
            nests[k - 1]->kind = static_cast<SegmentKind>(nests[k - 1]->kind + 1);
        }
    }
    innermostLoop_ = nullptr;
    innermostPasses_.clear();
    combinePending_ = false;
    perPointResults_.clear();
    // The receive buffers are released once every thread has left the loops
    // that read them.
    CodeGenerator& generator = Generator();
    // Released, a buffer's storage may serve the next operator's transfers
    // at once: no thread goes on while another still reads it.
    if (exitReleaseMarked_)
        generator.PushInsertPoint(exitReleaseMark_);
    // The wait is written before the position is marked, so it stays outside the stretch of
    // releases that AroundAllocations is given.
    if (UsesOpenMP() && !receiveBuffers_.empty())
        generator.AddOpenMP_SetWait();
    const CommandPosition before = generator.MarkInsertPoint();
    for (const std::string& buffer : receiveBuffers_)
        ReleaseTempArray(buffer);
    receiveBuffers_.clear();
    if (UsesOpenMP())
        AroundAllocations(*this, before, generator.MarkInsertPoint(), true);
    if (exitReleaseMarked_)
        generator.PopInsertPoint();
    exitReleaseMarked_ = false;
    transfers_.clear();
    segments_.clear();
    return result;
}

// Finds out along which distributed dimensions a reference can leave the process's block, and
// which processes then have to send. False means that the reference cannot be served, and crossed
// may be partly filled by then. With report unset no errors are issued, which lets PlanSegments
// merely try.
bool MPIOperator::PlanCrossings(CFormulaVariable* reference, CVariableObject* variable, bool report,
                                std::vector<Crossing>& crossed) {
    MPIFunction* function = Function();
    const bool c = Generator().IsCLanguage();
    const std::vector<CIndexObject*> dimensions = IndexesOf(variable->GetDomain());
    // A reduction's index hides the operator's of the same name: the
    // innermost loops come first.
    std::vector<CIndexObject*> loopIndexes = EnclosingLoopIndexes();
    std::reverse(loopIndexes.begin(), loopIndexes.end());
    bool result = true;
    for (size_t k = 0; k < dimensions.size(); ++k) {
        CIndexObject* dimension = dimensions[k];
        const GridDimension* grid = DimensionOf(dimension);
        if (!grid)
            continue;
        CIndexCondition* condition = nullptr;
        CVelixObject::ChildIterator it;
        for (CIndexCondition* each = reference->FirstIndexCondition(it); each && !condition;
             each = reference->NextIndexCondition(it))
            if (each->GetIndex() && IsSameIndex(*each->GetIndex(), *dimension))
                condition = each;
        // Without a condition on this dimension the reference reads the point's own position along
        // it, which does not leave the block.
        if (!condition)
            continue;
        CIndexObject* index = nullptr;
        int32_t shift = 0;
        if (!ShiftedIndexSubscript(condition->GetFormula(), Context(), index, shift)) {
            if (report)
                condition->ReportError(kMsgNotSupported);
            return false;
        }
        // Indexes are matched by name, because the variable's dimension and the operator's loop
        // index may be different objects that stand for the same index.
        const std::string dimensionName = dimension->GetIdentifierRef().GetNameOrEmpty();
        const std::string indexName = index->GetIdentifierRef().GetNameOrEmpty();
        if (indexName != dimensionName) {
            // Another index holds other points on each process: along another
            // grid dimension the coordinates differ even for equal blocks.
            if (!report)
                return false;
            if (const GridDimension* other = DimensionOf(index))
                condition->ReportError(kMsgDistributedDifferently, {dimensionName, other->name});
            else
                condition->ReportError(kMsgDistributedWithNotDistributed, {dimensionName, indexName});
            // Mismatched indexes do not end the search, so one run reports them for all of the
            // reference's dimensions.
            result = false;
            continue;
        }
        if (shift == 0)
            continue;
        const DistributionInfo& info = function->DistributionOf(*grid);
        CIndexObject* loopIndex = FindByName(loopIndexes, dimension);
        // A shift longer than a block would reach past the adjacent process, and transfers go to
        // direct neighbours only. For blocks sized at run time the same limit cannot be tested
        // here; MakeTransfers writes that test into the program.
        if (!loopIndex ||
            (!info.RunTime() && (std::abs(int64_t{shift}) > info.blockSize || loopIndex->IsRunTimeSize()))) {
            if (report)
                condition->ReportError(kMsgNotSupported);
            return false;
        }
        if (info.RunTime()) {
            // Which blocks the loop's points lie in is known only where the
            // program runs: every neighbour sends its slab.
            assert(IsLoopIndex(loopIndex) && "a range sized at run time has no single point held by one process");
            Crossing entry;
            entry.dimension = k;
            entry.grid = grid;
            entry.loopIndex = loopIndex;
            entry.shift = shift;
            entry.blockText = function->BlockSizeText(*grid);
            // Reading upwards, the processes from coordinate 1 on send to the one before them;
            // reading downwards, those up to the last but one send to the one after. With a single
            // process the range is 1 to 0 or 0 to -1, so no process passes the generated test.
            entry.firstSender = shift > 0 ? 1 : 0;
            entry.lastSender = shift > 0 ? grid->count - 1 : grid->count - 2;
            crossed.push_back(entry);
            continue;
        }
        // Example with blocks of 25 points from 1 on four processes: a loop over 1 to 75 that
        // reads i+1 runs on coordinates 0 to 2 and reads points on 0 to 3. Senders are then max(0,
        // 1) = 1 to min(3, 3) = 3, and the receivers are 0 to 2.
        const ProcessRange source =
            ProcessRange::Of(info, loopIndex->GetLower(), loopIndex->GetUpper(), !c, grid->index);
        const ProcessRange target = source.Shifted(shift);
        Crossing entry;
        entry.dimension = k;
        entry.grid = grid;
        entry.loopIndex = loopIndex;
        entry.shift = shift;
        entry.blockSize = info.blockSize;
        // A single point's local position is known already, so VariableElementText can decide
        // without a run-time test. At local position 25 of 25 with shift 2, position is 27 and the
        // value comes from the buffer.
        if (!IsLoopIndex(loopIndex)) {
            entry.fixed = true;
            entry.position = int64_t{source.firstLocal} + shift;
        }
        // Senders hold points that the processes at coordinate - step read.
        if (shift > 0) {
            entry.firstSender = std::max(target.firstProcess, source.firstProcess + 1);
            entry.lastSender = std::min<int64_t>(target.lastProcess, grid->count - 1);
        } else {
            // A sender at coordinate s serves s+1 here, so the last sender lies one before the
            // last process that runs the loop. The first needs no such correction.
            entry.firstSender = std::max(target.firstProcess, 0);
            entry.lastSender = std::min(target.lastProcess, source.lastProcess - 1);
        }
        // An empty range means that the loop's points do not need a neighbour along this
        // dimension; the reference is then read from the block as if unshifted.
        if (entry.firstSender <= entry.lastSender)
            crossed.push_back(entry);
    }
    return result;
}

// Writes the messages that bring the neighbours' border points to each process, at loopMark_
// before the loops. A message is packed and sent without blocking, then received, and the send is
// completed last. The records returned are ordered by their number of crossings, which
// VariableElementText relies on when it tests corners first. The receive buffers stay allocated
// until GenerateForDomain releases them.
MPIOperator::Transfers MPIOperator::MakeTransfers(CVariableObject* variable, std::vector<Crossing> crossed) {
    MPIFunction* function = Function();
    CodeGenerator& generator = Generator();
    const bool c = generator.IsCLanguage();
    const std::vector<CIndexObject*> dimensions = IndexesOf(variable->GetDomain());
    const std::string name = LocalName(variable);
    const TypeCode type = TypeCodeOf(variable->GetType());
    const std::string error = function->GetErrorName();
    const std::string status = function->GetStatusName();
    const int32_t localLower = function->LocalLower();
    // The variable's storage positions per dimension: C from 0, Fortran from
    // the declared lower bound.
    BoundsList storage;
    // Dimensions without a crossing are sent in full, from these bounds. A block of 25 is stored
    // at 0 to 24 in C and, with a lower bound of 1, at 1 to 25 in Fortran.
    for (CIndexObject* dimension : dimensions) {
        IndexBounds bounds;
        GetIndexBounds(dimension, bounds, 0);
        IndexBounds positions;
        positions.SetLower(c ? 0 : bounds.lower);
        if (!function->IsRunTimeDimension(dimension))
            positions.SetUpper(positions.lower + static_cast<int32_t>(bounds.GetCount()) - 1);
        else
            positions.SetUpperText(c ? generator.ExtentText(bounds) + "-1" : bounds.GetUpperText());
        storage.push_back(positions);
    }
    Transfers transfers;
    transfers.crossed = std::move(crossed);
    const std::vector<Crossing>& all = transfers.crossed;
    // Gives the coordinate test for the senders of a message or, moved back by the step, for its
    // receivers: senders 1 to 3 with step 1 serve receivers 0 to 2. A corner message tests both of
    // its dimensions.
    const auto conditionText = [&](const TransferRecord& record, bool senders) {
        std::string condition;
        for (size_t k : record.crossings) {
            const Crossing& entry = all[k];
            const std::string coordinate = function->GetCoordinateName(entry.grid->index);
            const int64_t first = entry.firstSender - (senders ? 0 : entry.Step());
            const int64_t last = entry.lastSender - (senders ? 0 : entry.Step());
            for (const std::string& part : {coordinate + generator.OperatorText(kOpGreaterEqual) + Decimal(first),
                                            coordinate + generator.OperatorText(kOpLessEqual) + Decimal(last)})
                condition += (condition.empty() ? "" : generator.OperatorText(kOpAnd)) + part;
        }
        return condition;
    };

    // Every combination of crossings is one message: a dimension alone, and
    // the corners of two or more, fewer dimensions first.
    const size_t combinations = (size_t{1} << all.size()) - 1;
    // The exit test's jump follows its statement: the buffers are released
    // before the test, after the reductions that read them.
    if (GetSource()->GetKind() == kKindExitCondition && !statementMarks_.empty() && !exitReleaseMarked_) {
        exitReleaseMark_ = statementMarks_.front();
        exitReleaseMarked_ = true;
    }
    // Has to come before the insert point is pushed, since it moves loopMark_ into the single
    // region.
    EnterSingleBeforeLoops();
    generator.PushInsertPoint(loopMark_);
    generator.AddComment("Transfers between processors for variable " + name);
    // A neighbour's slab reaches no farther than the next block: blocks
    // sized at run time may be smaller than the reference's reach.
    for (const Crossing& entry : all) {
        if (!entry.RunTime())
            continue;
        generator.AddIfThen(entry.blockText + generator.OperatorText(kOpLess) + Decimal(std::abs(entry.shift)), false);
        function->AddStop("Too few points per process along " + entry.grid->name + " for the neighbour reads of " +
                          name + ": run on fewer processes");
        generator.AddEndIf();
    }
    for (size_t size = 1; size <= all.size(); ++size) {
        for (size_t mask = 1; mask <= combinations; ++mask) {
            TransferRecord record;
            for (size_t k = 0; k < all.size(); ++k)
                if (mask & (size_t{1} << k))
                    record.crossings.push_back(k);
            if (record.crossings.size() != size)
                continue;
            // Along its own crossings the message is the neighbour's slab
            // that the reference reaches; along the others it leaves out the
            // border rows that the reference, shifted there too, never reads
            // from this neighbour: the corner messages carry them.
            std::string names;
            // Coordinate steps from this process to its partners. They are opposite to each other,
            // and a corner message has an entry for both of its dimensions.
            std::map<const GridDimension*, int32_t> toReceiver;
            std::map<const GridDimension*, int32_t> toSender;
            BoundsList region = storage;
            std::vector<std::string> packOffsets(dimensions.size());
            record.bufferOffsets.assign(dimensions.size(), std::string());
            bool empty = false;
            // Example with blocks of 25 at positions 1 to 25. For i+2 the sender packs positions 1
            // and 2, and the reader's subscript 26 becomes 26-25 = 1 in the buffer. For i-2 it
            // packs 24 and 25 through the offset +23, and the subscript 0 becomes 0+2 = 2.
            for (size_t k = 0; k < all.size(); ++k) {
                const Crossing& entry = all[k];
                const int32_t depth = std::abs(entry.shift);
                const bool own = (mask & (size_t{1} << k)) != 0;
                region[entry.dimension] = IndexBounds();
                region[entry.dimension].SetLower(localLower);
                // The block less the slab, the extent along a crossing that
                // is not the message's own.
                const std::string rest = entry.blockText + SignedOffset(-int64_t{depth});
                if (own || !entry.RunTime()) {
                    const int32_t extent = own ? depth : entry.blockSize - depth;
                    empty = empty || extent <= 0;
                    region[entry.dimension].SetUpper(localLower + extent - 1);
                } else {
                    region[entry.dimension].SetUpperText(rest + SignedOffset(int64_t{localLower} - 1));
                }
                if (own) {
                    names += (names.empty() ? "" : "+") + entry.grid->name;
                    toReceiver[entry.grid] = -entry.Step();
                    toSender[entry.grid] = entry.Step();
                    // The next block's first positions, or the previous block's last.
                    if (entry.shift < 0)
                        packOffsets[entry.dimension] =
                            entry.RunTime() ? "+" + rest : SignedOffset(entry.blockSize - depth);
                    record.bufferOffsets[entry.dimension] =
                        entry.shift < 0 ? SignedOffset(depth)
                                        : (entry.RunTime() ? "-" + entry.blockText : SignedOffset(-entry.blockSize));
                } else if (entry.shift > 0) {
                    // Along a dimension that this message does not cross, an upward shift of 2
                    // reads positions 3 to 25 of a block of 25. They are packed into 1 to 23 by
                    // adding 2, and the reader subtracts the 2 again. A downward shift reads 1 to
                    // 23 and needs no offset.
                    packOffsets[entry.dimension] = SignedOffset(depth);
                    record.bufferOffsets[entry.dimension] = SignedOffset(-int64_t{depth});
                }
            }
            // A shift by a whole block reads this neighbour's slab only
            // across the corner.
            if (empty)
                continue;
            // Extents known only at run time: the buffers are allocated.
            const bool runTime = std::any_of(region.begin(), region.end(),
                                             [](const IndexBounds& bounds) { return !bounds.upperText.empty(); });
            generator.AddComment("Transfer between processors for index " + names);
            int64_t count = 1;
            for (const IndexBounds& bounds : region)
                count *= bounds.GetCount();
            const std::string countText = runTime ? generator.SizeText(region) : Decimal(count);
            // A tag of its own for each message keeps transfers between the same two processes
            // from being taken for one another.
            const int32_t tag = function->NextTag();
            const std::string request = function->DeclareLocalVariable(kTypeCodeMPIRequest, "IREQUEST");

            const std::string senders = conditionText(record, true);
            generator.AddIfThen(senders, false);
            const std::string sendBuffer = DeclareBlockBuffer(region, type, name, runTime);
            std::string packed = sendBuffer + generator.SubscriptOpen();
            std::vector<std::string> positions;
            for (size_t k = 0; k < region.size(); ++k) {
                const std::string position = function->PositionName(k);
                packed += (k ? generator.SubscriptSeparator() : std::string()) + position;
                positions.push_back(position + packOffsets[k]);
            }
            // The copy runs along the memory: Fortran's first subscript
            // innermost, C's last.
            for (size_t n = 0; n < region.size(); ++n) {
                const size_t k = generator.IsCLanguage() ? n : region.size() - 1 - n;
                generator.AddFor(function->PositionName(k), region[k], std::string());
            }
            generator.AddAssignment(packed + generator.SubscriptClose(), BlockElementText(variable, positions));
            for (size_t k = 0; k < region.size(); ++k)
                generator.AddEndFor();
            // The send must not block: along a chain of processes each one sends and receives, and
            // blocking sends could leave them waiting for one another before a receive is reached.
            generator.AddMPI_Isend(type, sendBuffer, countText, function->PeerNumberText(toReceiver), tag, request,
                                   error);
            generator.AddEndIf();

            // Declared outside the receivers' test, because the release after the loops is not
            // guarded by a test either. The send buffer, in contrast, is both declared and
            // released under the senders' test.
            record.receiveBuffer = DeclareBlockBuffer(region, type, name, runTime);
            receiveBuffers_.push_back(record.receiveBuffer);
            generator.AddIfThen(conditionText(record, false), false);
            generator.AddMPI_Recv(type, record.receiveBuffer, countText, function->PeerNumberText(toSender), tag,
                                  status, error);
            generator.AddEndIf();

            // The request was set on the senders alone, so the wait repeats their test. MPI may
            // read the send buffer until the wait returns, which is why the buffer is released
            // after it.
            generator.AddIfThen(senders, false);
            generator.AddMPI_Wait(request, status, error);
            ReleaseTempArray(sendBuffer);
            generator.AddEndIf();
            transfers.records.push_back(std::move(record));
        }
    }
    generator.PopInsertPoint();
    return transfers;
}

// Writes a reference inside the loops. If it can leave the block, statements are generated that
// pick the value from a receive buffer or from the block into a local variable, and the text is
// that variable's name. The messages are made once per reference; each further segment reuses them
// but gets its own, often shorter, choice.
bool MPIOperator::VariableElementText(CFormulaVariable* reference, CVariableObject* variable, std::string& text,
                                      ParameterKind mode) {
    if (fullMode_ || !Function()->HoldsBlocks())
        return CUDACommonOperator::VariableElementText(reference, variable, text, mode);
    // Outside the operator's loops and any reduction's, a reference reads a
    // fixed point from its owner.
    if (!currentDomain_ && reductionLoops_.empty()) {
        if (Function()->IsDistributedVariable(variable))
            return OwnersPointText(reference, variable, text);
        return CUDACommonOperator::VariableElementText(reference, variable, text, mode);
    }
    MPIFunction* function = Function();
    CodeGenerator& generator = Generator();
    // The loops of a split domain are written once per segment; the
    // transfers are made with the first.
    auto made = transfers_.find(reference);
    if (made == transfers_.end()) {
        std::vector<Crossing> crossed;
        if (!PlanCrossings(reference, variable, true, crossed))
            return false;
        if (crossed.empty())
            return CUDACommonOperator::VariableElementText(reference, variable, text, mode);
        made = transfers_.emplace(reference, MakeTransfers(variable, std::move(crossed))).first;
    }
    const Transfers& transfers = made->second;
    if (transfers.crossed.empty())
        return CUDACommonOperator::VariableElementText(reference, variable, text, mode);

    // The value: from a receive buffer where the subscripts leave the
    // block, corners first, else the process's own element.
    bool result = true;
    const std::vector<CIndexObject*> dimensions = IndexesOf(variable->GetDomain());
    std::vector<std::string> subscripts;
    for (CIndexObject* dimension : dimensions) {
        std::string subscript;
        int level = kTextAtom;
        result = SubscriptText(reference, dimension, subscript, level) && result;
        // Compared and offset below: anything but a name or a number is
        // parenthesised.
        const bool plain = subscript.find_first_not_of(
                               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
        subscripts.push_back(InParentheses(subscript, !plain));
    }
    std::string own;
    result = CUDACommonOperator::VariableElementText(reference, variable, own, kParamLocal) && result;
    const TypeCode type = TypeCodeOf(variable->GetType());
    // The choice takes statements, and a formula can hold just an expression, so the value goes
    // through a variable that the formula then names.
    const std::string value = function->DeclareLocalVariable(type, LocalName(variable));
    // Every thread of a shared loop picks its own value.
    if (UsesOpenMP())
        AddPrivateToLoops(value);
    const int32_t localLower = function->LocalLower();
    // Where a single point or the segment of a split loop decides a test,
    // only what it leaves is written.
    size_t opened = 0;
    bool decided = false;
    // Walks the records from last to first, so that corners are tested before single borders; at a
    // corner point the single tests would hold as well and pick the wrong buffer. For two
    // crossings the result is: corner, else second border, else first border, else own element.
    for (size_t r = transfers.records.size(); r-- > 0 && !decided;) {
        const TransferRecord& record = transfers.records[r];
        std::string condition;
        bool possible = true;
        for (size_t k : record.crossings) {
            const Crossing& entry = transfers.crossed[k];
            const int64_t localUpper = int64_t{localLower} + entry.blockSize - 1;
            const std::string localUpperText =
                entry.RunTime() ? entry.blockText + SignedOffset(int64_t{localLower} - 1) : Decimal(localUpper);
            // Fixed crossings exist for compile-time block sizes only, so blockSize is valid here.
            // If the point stays inside the block the record is dropped; if it leaves, no test is
            // needed.
            if (entry.fixed) {
                possible = possible && (entry.shift > 0 ? entry.position > localUpper : entry.position < localLower);
                continue;
            }
            const Segment* segment = SegmentOf(entry.loopIndex);
            // Interior points do not leave the block, so no record applies and the loop contains
            // nothing but the plain element.
            if (segment && segment->kind == kSegmentInterior) {
                possible = false;
                continue;
            }
            if (segment) {
                // The points before the interior lie less than its depth
                // past the block's start, those after it at most its depth
                // before the block's end (and past the first's): a reference
                // reaching as far as the segment's depth leaves the block at
                // each of its points, and none reaches across the other
                // border but, before the interior, from a block smaller than
                // both reaches together.
                const int32_t depth = std::abs(entry.shift);
                const bool before = segment->kind == kSegmentLow;
                if (before == (entry.shift < 0)) {
                    // With a low depth of 3, i-3 leaves the block at each of the three low points
                    // and needs no test, while i-1 leaves it at the first one only and keeps its
                    // test.
                    if (depth == (before ? segment->lowDepth : segment->highDepth))
                        continue;
                } else if (!before || (!entry.RunTime() && entry.blockSize >= segment->lowDepth + depth)) {
                    // For a low depth of 3 and a reach of +2, a block of 5 or more keeps the low
                    // points clear of the far border, so the record is dropped. With a smaller
                    // block, or one sized at run time, the test is written.
                    possible = false;
                    continue;
                }
            }
            const std::string& subscript = subscripts[entry.dimension];
            const std::string test = entry.shift > 0
                                         ? subscript + generator.OperatorText(kOpGreater) + localUpperText
                                         : subscript + generator.OperatorText(kOpLess) + Decimal(localLower);
            condition += (condition.empty() ? "" : generator.OperatorText(kOpAnd)) + test;
        }
        if (!possible)
            continue;
        std::string buffered = record.receiveBuffer + generator.SubscriptOpen();
        // The subscript still counts in the reader's own positions; the record's offset turns it
        // into a position of the buffer.
        for (size_t k = 0; k < subscripts.size(); ++k)
            buffered += (k ? generator.SubscriptSeparator() : std::string()) + subscripts[k] + record.bufferOffsets[k];
        buffered += generator.SubscriptClose();
        // An unconditional record settles the value: the loop ends, and the block's own element is
        // not written as an alternative.
        if (condition.empty()) {
            generator.AddAssignment(value, buffered);
            decided = true;
            continue;
        }
        generator.AddIfThen(condition, false);
        generator.AddAssignment(value, buffered);
        generator.AddElse();
        ++opened;
    }
    if (!decided)
        generator.AddAssignment(value, own);
    // Each test opened its successor inside its ELSE branch, so the END IFs are all due here at
    // the end.
    for (; opened > 0; --opened)
        generator.AddEndIf();
    // Separates the name from a preceding word or operator, unless an opening parenthesis or a
    // blank is already there.
    if (!text.empty() && text.back() != '(' && text.back() != ' ')
        text += " ";
    text += value;
    return result;
}

// Element of the process's block at subscripts that are given as local positions. An empty answer
// from IndexMacroElement means that the array is accessed with ordinary subscripts.
std::string MPIOperator::BlockElementText(CVariableObject* variable, const std::vector<std::string>& subscripts) {
    // Through the index macro where the body reads the array so.
    std::string element = IndexMacroElement(LocalName(variable), variable, subscripts);
    if (!element.empty())
        return element;
    CodeGenerator& generator = Generator();
    element = LocalName(variable) + generator.SubscriptOpen();
    for (size_t k = 0; k < subscripts.size(); ++k)
        element += (k ? generator.SubscriptSeparator() : std::string()) + subscripts[k];
    return element + generator.SubscriptClose();
}

// Serves a reference at constant subscripts outside the loops: the owner copies the element into a
// variable and broadcasts it, and the text names that variable. The subscripts along distributed
// dimensions must be constants within the range, otherwise no owner can be determined and an error
// is reported.
bool MPIOperator::OwnersPointText(CFormulaVariable* reference, CVariableObject* variable, std::string& text) {
    MPIFunction* function = Function();
    CodeGenerator& generator = Generator();
    const bool c = generator.IsCLanguage();
    // The point's owner: the process at the point's coordinates along the
    // variable's dimensions and at 0 along the others, which hold the same
    // copy. The constant subscripts become the owner's local positions;
    // along a dimension sized at run time both are computed where the
    // program runs.
    bool result = true;
    int64_t owner = 0;
    std::string ownerText;
    std::vector<std::string> subscripts;
    const std::vector<CIndexObject*> dimensions = IndexesOf(variable->GetDomain());
    for (size_t k = 0; k < dimensions.size(); ++k) {
        std::string subscript;
        if (const GridDimension* grid = DimensionOf(dimensions[k])) {
            int32_t point = 0;
            if (!ConstantSubscript(reference, *dimensions[k], Context(), point)) {
                reference->ReportError(kMsgNotSupported);
                return false;
            }
            const DistributionInfo& info = function->DistributionOf(*grid);
            if (info.RunTime()) {
                // For a range from 1 and blocks of 25, point 30 has the offset 29: the coordinate
                // is 29/25 = 1, and the remainder 4 plus the first local position gives the
                // subscript. Each coordinate is weighted with its stride, and their sum is the
                // owner's rank.
                const std::string offset = Decimal(int64_t{point} - info.rangeLower);
                const std::string size = function->BlockSizeText(*grid);
                std::string coordinate = "(" + offset + "/" + size + ")";
                if (grid->stride > 1)
                    coordinate = Decimal(grid->stride) + "*" + coordinate;
                ownerText += (ownerText.empty() ? "" : "+") + coordinate;
                subscript = generator.ModText(offset, size) + SignedOffset(function->LocalLower());
            } else {
                const ProcessRange range = ProcessRange::Of(info, point, point, !c, grid->index);
                owner += int64_t{range.firstProcess} * grid->stride;
                subscript = Decimal(range.firstLocal);
            }
        } else {
            int level = kTextAtom;
            result = SubscriptText(reference, dimensions[k], subscript, level) && result;
        }
        subscripts.push_back(subscript);
    }
    const std::string element = BlockElementText(variable, subscripts);
    const TypeCode type = TypeCodeOf(variable->GetType());
    const std::string value = function->DeclareLocalVariable(type, "Point");
    // Dimensions sized at compile time contribute a number, the others a text. The number is left
    // out if it is zero and a text is present.
    const std::string root =
        ownerText.empty() ? Decimal(owner) : (owner ? Decimal(owner) + "+" : std::string()) + ownerText;
    // Placed before the statement that uses the value. The assignment is for the owner alone, but
    // the broadcast stands outside the test, since MPI requires all processes of the communicator
    // to call it with the same root.
    generator.PushInsertPoint(GetStatementMark());
    generator.AddIfThenCompare(function->QueriedRankName(), kOpEqual, root, false);
    generator.AddAssignment(value, element);
    generator.AddEndIf();
    generator.AddMPI_Bcast(type, generator.AddressPrefix() + value, "1", root, std::string(), function->GetErrorName());
    generator.PopInsertPoint();
    if (!text.empty() && text.back() != '(' && text.back() != ' ')
        text += " ";
    text += value;
    return result;
}

// ---- Output of distributed arrays ----

bool MPIOperator::GenerateOutput() {
    // Writes an output statement. Undistributed variables are written by the root from its own
    // copy; for distributed ones the blocks are gathered into a whole array first, unless a shared
    // whole copy is still current.
    CodeGenerator& generator = Generator();
    generator.AddOpenMP_SetWait();
    MPIFunction* function = Function();
    if (!function->RunsOnAll())
        return CUDACommonOperator::GenerateOutput();
    CVariableObject* variable = GetMainVariable();
    if (!function->IsDistributedVariable(variable)) {
        generator.AddIfThenCompare(function->QueriedRankName(), kOpEqual, "0", false);
        const bool result = CUDACommonOperator::GenerateOutput();
        generator.AddEndIf();
        return result;
    }
    // The root writes a whole copy that every process's block went into.
    MPIFunction::SharedWholeCopy* shared = function->SharedCopyOf(variable);
    // Must be called with the root's IF still open, and closes it: the output and the release of
    // the whole array belong to the root alone. A shared copy is released by the last output that
    // still counts on it, when pending reaches zero.
    const auto writeWhole = [&](std::string whole) {
        fullMode_ = true;
        wholeCopies_[variable] = whole;
        const bool written = CUDACommonOperator::GenerateOutput();
        fullMode_ = false;
        wholeCopies_.erase(variable);
        if (!shared || --shared->pending == 0)
            ReleaseTempArray(whole);
        generator.AddEndIf();
        return written;
    };
    if (shared && shared->current) {
        // Unchanged since an OUTPUT before gathered it.
        generator.AddIfThenCompare(function->QueriedRankName(), kOpEqual, "0", false);
        return writeWhole(shared->name);
    }
    std::string sender;
    // Leaves the root's IF open for writeWhole. If a shared copy already has an array, its name is
    // passed on, and the gathering refills that array instead of declaring another.
    const std::string request = GatherOnRoot(variable, sender, shared ? shared->name : std::string());
    // Taken as a copy, because writeWhole erases the entry of the map.
    const std::string whole = wholeCopies_[variable];
    if (shared) {
        shared->name = whole;
        shared->current = true;
    }
    const bool result = writeWhole(whole);
    // The root sends its own block to itself, so the wait can stand only after the root has
    // received. It repeats the senders' test, as the request is unset on other processes.
    if (!sender.empty())
        generator.AddIfThen(sender, false);
    generator.AddMPI_Wait(request, function->GetStatusName(), function->GetErrorName());
    if (!sender.empty())
        generator.AddEndIf();
    return result;
}

// Selects one process among those that hold the same block. Along a grid dimension over which the
// variable is not distributed, the coordinate must be 0: on a 4 by 2 grid, a variable split along
// the first dimension is sent by 4 processes, not 8. An empty proc asks about the running process,
// otherwise about that rank. An empty result means that no test is needed.
std::string MPIFunction::FirstHolderCondition(const CVariableObject* variable, const std::string& proc) {
    CodeGenerator& generator = Generator();
    const std::vector<CIndexObject*> dimensions = IndexesOf(variable->GetDomain());
    std::string condition;
    for (const GridDimension& dimension : GetGrid().Active()) {
        if (std::any_of(dimensions.begin(), dimensions.end(), [&](const CIndexObject* index) {
                const GridDimension* own = DimensionOf(index);
                return own && own->index == dimension.index;
            }))
            continue;
        const std::string coordinate = proc.empty() ? GetCoordinateName(dimension.index)
                                                    : "(" + GetGrid().CoordinateText(proc, dimension, generator) + ")";
        condition += (condition.empty() ? "" : generator.OperatorText(kOpAnd)) + coordinate +
                     generator.OperatorText(kOpEqual) + "0";
    }
    return condition;
}

// Collects what both ends of a block's message must agree on. Every call takes a new tag, so a
// statement calls it once and uses the result for sending and receiving. It has to run outside
// full mode, so that the bounds are those of the block.
MPIOperator::BlockMessage MPIOperator::BlockMessageOf(CVariableObject* variable) {
    BlockMessage message;
    message.name = LocalName(variable);
    message.type = TypeCodeOf(variable->GetType());
    message.block = VariableBounds(variable);
    for (const IndexBounds& bounds : message.block)
        message.count *= bounds.GetCount();
    message.runTime = variable->GetDomain() && variable->GetDomain()->IsRunTimeSize();
    message.countText = message.runTime ? Generator().SizeText(message.block) : Decimal(message.count);
    message.tag = Function()->NextTag();
    return message;
}

// Declares a buffer at the current insert point. One sized at run time is a pointer that is
// allocated there, and its name is noted in runTimeTemps_, where ReleaseTempArray looks it up.
std::string MPIOperator::DeclareBlockBuffer(const BoundsList& bounds, TypeCode type, const std::string& base,
                                            bool runTime) {
    if (!runTime)
        return DeclareTempArray(bounds, type, base);
    const std::string name = Function()->MakeUniqueSourceName(base);
    Generator().AddVariablePtr(type, name, kStorageChosen, std::string(), false, bounds);
    Generator().AddAllocate(type, name, true, bounds);
    Function()->runTimeTemps_.insert(name);
    return name;
}

void MPIOperator::ReleaseTempArray(const std::string& name) {
    // Erasing tells both things at once: a name that was noted had been allocated and is
    // deallocated, any other goes back to the temporary arrays.
    if (Function()->runTimeTemps_.erase(name))
        Generator().AddDeallocate(name, true);
    else
        OutPrgObject::ReleaseTempArray(name);
}

// The caller closes the loop. It starts at 0 if the root also receives from itself, and at 1 if
// the root copies its own block directly.
void MPIFunction::OpenProcessLoop(int32_t first) {
    IndexBounds processes;
    processes.SetLower(first);
    processes.SetUpper(static_cast<int32_t>(GetGrid().Size() - 1));
    Generator().AddFor(GetProcName(), processes, std::string());
}

// Writes the sending of the blocks and, on the root, their collection into a whole array. On
// return the root's IF is still open and the send is not yet completed: the caller has to close
// the one and wait for the returned request under the test in sender. The array's name is left in
// wholeCopies_.
std::string MPIOperator::GatherOnRoot(CVariableObject* variable, std::string& sender, const std::string& given) {
    MPIFunction* function = Function();
    CodeGenerator& generator = Generator();
    const BlockMessage message = BlockMessageOf(variable);
    const std::string error = function->GetErrorName();
    const std::string request = function->DeclareLocalVariable(kTypeCodeMPIRequest, "IREQUEST");
    generator.AddComment("Gathering of " + message.name + " on the root processor");
    sender = Function()->FirstHolderCondition(variable, std::string());
    if (!sender.empty())
        generator.AddIfThen(sender, false);
    generator.AddMPI_Isend(message.type, message.name, message.countText, "0", message.tag, request, error);
    if (!sender.empty())
        generator.AddEndIf();
    generator.AddIfThenCompare(function->QueriedRankName(), kOpEqual, "0", false);
    // Full mode makes the bounds those of the whole variable. It is switched off at once, because
    // the receive buffer and the block copies below need the block's bounds.
    fullMode_ = true;
    const std::string whole =
        given.empty() ? DeclareBlockBuffer(VariableBounds(variable), message.type, message.name, message.runTime)
                      : given;
    fullMode_ = false;
    wholeCopies_[variable] = whole;
    const std::string received = DeclareBlockBuffer(message.block, message.type, message.name, message.runTime);
    const std::string proc = function->GetProcName();
    Function()->OpenProcessLoop(0);
    const std::string holder = Function()->FirstHolderCondition(variable, proc);
    if (!holder.empty())
        generator.AddIfThen(holder, false);
    // Receives in the order of the ranks, each message named by its source, so one buffer is
    // enough for all blocks.
    generator.AddMPI_Recv(message.type, received, message.countText, proc, message.tag, function->GetStatusName(),
                          error);
    Function()->CopyBlock(variable, received, whole, proc, true);
    if (!holder.empty())
        generator.AddEndIf();
    generator.AddEndFor();
    ReleaseTempArray(received);
    return request;
}

namespace {

std::string ElementText(CodeGenerator& generator, const std::string& array,
                        const std::vector<std::string>& subscripts) {
    std::string text = array + generator.SubscriptOpen();
    for (size_t k = 0; k < subscripts.size(); ++k)
        text += (k ? generator.SubscriptSeparator() : std::string()) + subscripts[k];
    return text + generator.SubscriptClose();
}

}  // namespace

// Calls the macro with the array, the subscripts and then the extents of all dimensions, for two
// dimensions MACRO(array,i,j,n1,n2). The bounds must be those of the array that is passed: the
// block's for a block, the variable's for the whole copy.
std::string MPIFunction::FlatElement(const std::string& array, const std::vector<std::string>& subscripts,
                                     const BoundsList& bounds) {
    const std::string* macro = FindIndexMacro(subscripts.size());
    assert(macro && "the whole parameters of that rank, sized at run time, made the unit's index macro");
    std::string text = *macro + "(" + array;
    for (const std::string& subscript : subscripts)
        text += "," + subscript;
    for (const IndexBounds& each : bounds)
        text += "," + Generator().ExtentText(each);
    return text + ")";
}

// Writes loops that copy one process's block into the whole array, or back if toWhole is unset. An
// empty proc stands for the block at coordinate 0, which needs no block offset. It runs outside
// full mode, since the loops cover the block's positions.
void MPIFunction::CopyBlock(CVariableObject* variable, const std::string& block, const std::string& whole,
                            const std::string& proc, bool toWhole) {
    CodeGenerator& generator = Generator();
    const bool c = generator.IsCLanguage();
    const std::vector<CIndexObject*> dimensions = IndexesOf(variable->GetDomain());
    const BoundsList bounds = VariableBounds(variable);
    // C holds an array sized at run time flat where the unit has the index
    // macro (the copies of a dispatched part's parameters), the root's whole
    // one too: their elements are reached through it.
    const bool flat =
        c && dimensions.size() > 1 && variable->GetDomain()->IsRunTimeSize() && FindIndexMacro(dimensions.size());
    std::vector<std::string> locals;
    std::vector<std::string> globals;
    std::string inside;
    for (size_t k = 0; k < dimensions.size(); ++k) {
        const std::string position = PositionName(k);
        IndexBounds positions;
        positions.SetLower(c ? 0 : bounds[k].lower);
        if (bounds[k].upperText.empty() && bounds[k].lowerText.empty())
            positions.SetUpper(positions.lower + static_cast<int32_t>(bounds[k].GetCount()) - 1);
        else
            positions.SetUpperText(c ? generator.ExtentText(bounds[k]) + "-1" : bounds[k].GetUpperText());
        generator.AddFor(position, positions, std::string());
        locals.push_back(position);
        const GridDimension* dimension = DimensionOf(dimensions[k]);
        if (!dimension) {
            globals.push_back(position);
            continue;
        }
        // The global value of the position on that process, kept where the
        // variable's range holds it: the last block may reach past it.
        const DistributionInfo& info = DistributionOf(*dimension);
        // Example with the range 1 to 10, blocks of 3 and local positions from 1: on coordinate 3
        // the positions 1 to 3 stand for 10, 11 and 12. The test built below lets just 10 through,
        // so the copy stays within the whole array.
        std::string value = position + SignedOffset(int64_t{info.rangeLower} - LocalLower());
        if (!proc.empty())
            value +=
                "+" + BlockSizeText(*dimension) + "*(" + GetGrid().CoordinateText(proc, *dimension, generator) + ")";
        const int64_t lower = dimensions[k]->GetLower();
        const std::string upper =
            dimensions[k]->IsRunTimeSize() ? "(" + info.rangeUpperText + ")" : Decimal(dimensions[k]->GetUpper());
        // C subscripts of the whole array count from 0, so the lower bound is subtracted there.
        // The range test uses the value without that correction.
        globals.push_back(c ? "(" + value + ")" + SignedOffset(-lower) : value);
        for (const std::string& part : {"(" + value + ")" + generator.OperatorText(kOpGreaterEqual) + Decimal(lower),
                                        "(" + value + ")" + generator.OperatorText(kOpLessEqual) + upper})
            inside += (inside.empty() ? "" : generator.OperatorText(kOpAnd)) + part;
    }
    const std::string local = flat ? FlatElement(block, locals, bounds) : ElementText(generator, block, locals);
    const std::string global =
        flat ? FlatElement(whole, globals, FormalParameterBounds(variable)) : ElementText(generator, whole, globals);
    if (!inside.empty())
        generator.AddIfThen(inside, false);
    if (toWhole)
        generator.AddAssignment(global, local);
    else
        generator.AddAssignment(local, global);
    if (!inside.empty())
        generator.AddEndIf();
    for (size_t k = 0; k < dimensions.size(); ++k)
        generator.AddEndFor();
}

// ---- Input of distributed arrays ----

bool MPIOperator::GenerateInput() {
    CodeGenerator& generator = Generator();
    generator.AddOpenMP_SetWait();
    MPIFunction* function = Function();
    CVariableObject* variable = GetMainVariable();
    if (!(function->HoldsBlocks() || function->RunsOnAllAlone()) || !variable)
        return CUDACommonOperator::GenerateInput();
    if (function->IsDistributedVariable(variable))
        return ScatterFromRoot(variable);
    // Every process holds the whole variable: the root reads it for all.
    generator.AddIfThenCompare(function->QueriedRankName(), kOpEqual, "0", false);
    const bool result = CUDACommonOperator::GenerateInput();
    generator.AddEndIf();
    const BoundsList bounds = VariableBounds(variable);
    int64_t count = 1;
    for (const IndexBounds& each : bounds)
        count *= each.GetCount();
    // A size known only at run time is counted where the program runs.
    const bool runTime = variable->GetDomain() && variable->GetDomain()->IsRunTimeSize();
    // A variable without a domain that is not a parameter needs the address prefix for the
    // broadcast; arrays and parameters are passed by their names.
    const bool address = !variable->GetDomain() && !function->IsParameter(variable);
    // Stands after the root's END IF, because the broadcast has to be called by the receiving
    // processes as well.
    generator.AddMPI_Bcast(
        TypeCodeOf(variable->GetType()), (address ? generator.AddressPrefix() : std::string()) + LocalName(variable),
        runTime ? generator.SizeText(bounds) : Decimal(count), "0", std::string(), function->GetErrorName());
    return result;
}

// Decides whether the old values have to be gathered before reading. Where coverage is uncertain,
// as with some ranges sized at run time, CoversVariable says no: the extra messages cost time, but
// the points that are not read keep their values. GenerateForDomain and ScatterFromRoot must get
// the same answer, so both ask here.
bool MPIOperator::ReadsPartOfBlocks() {
    const auto* input = DynCast<COperatorInput>(GetSource());
    CVariableObject* variable = GetMainVariable();
    return input && input->GetKind() == kKindInput && Function()->HoldsBlocks() &&
           Function()->IsDistributedVariable(variable) && !CoversVariable(input->GetDomain(), *variable);
}

// The root declares a whole array, reads into it and sends every process its block, while the
// others wait in a receive. For a partial input the blocks travel to the root first. All processes
// holding a copy receive one, whereas just one holder of each block sends it.
bool MPIOperator::ScatterFromRoot(CVariableObject* variable) {
    MPIFunction* function = Function();
    CodeGenerator& generator = Generator();
    const BlockMessage message = BlockMessageOf(variable);
    const std::string error = function->GetErrorName();
    // A statement that reads part of the variable leaves the other points
    // as they are: the root gathers the blocks first, and the blocks it
    // sends back hold their own values there.
    const bool part = ReadsPartOfBlocks();
    // The gathering has its own tag, apart from the one used for scattering.
    const int32_t gatherTag = part ? function->NextTag() : 0;
    if (part) {
        // One holder of each copy sends it.
        std::string sender = function->QueriedRankName() + generator.OperatorText(kOpNotEqual) + "0";
        if (const std::string holder = Function()->FirstHolderCondition(variable, std::string()); !holder.empty())
            sender += generator.OperatorText(kOpAnd) + holder;
        generator.AddIfThen(sender, false);
        generator.AddMPI_Send(message.type, message.name, message.countText, "0", gatherTag, error);
        generator.AddEndIf();
    }
    generator.AddIfThenCompare(function->QueriedRankName(), kOpEqual, "0", false);
    fullMode_ = true;
    const std::string whole = DeclareBlockBuffer(VariableBounds(variable), message.type, message.name, message.runTime);
    fullMode_ = false;
    if (part) {
        generator.AddComment("Gathering of " + message.name + " on the root processor");
        // The empty proc stands for the root's own block, which is why the receiving loop starts
        // at process 1.
        Function()->CopyBlock(variable, message.name, whole, std::string(), true);
        const std::string received = DeclareBlockBuffer(message.block, message.type, message.name, message.runTime);
        const std::string proc = function->GetProcName();
        Function()->OpenProcessLoop(1);
        const std::string holder = Function()->FirstHolderCondition(variable, proc);
        if (!holder.empty())
            generator.AddIfThen(holder, false);
        generator.AddMPI_Recv(message.type, received, message.countText, proc, gatherTag, function->GetStatusName(),
                              error);
        Function()->CopyBlock(variable, received, whole, proc, true);
        if (!holder.empty())
            generator.AddEndIf();
        generator.AddEndFor();
        ReleaseTempArray(received);
    }
    // With the copy entered and full mode on, the inherited input code reads the variable's whole
    // range into the root's array.
    fullMode_ = true;
    wholeCopies_[variable] = whole;
    const bool result = CUDACommonOperator::GenerateInput();
    fullMode_ = false;
    wholeCopies_.erase(variable);
    generator.AddComment("Scattering of " + message.name + " from the root processor");
    const std::string sent = DeclareBlockBuffer(message.block, message.type, message.name, message.runTime);
    const std::string proc = function->GetProcName();
    // No holder test here: processes that share a block each need the values that were read.
    Function()->OpenProcessLoop(1);
    Function()->CopyBlock(variable, sent, whole, proc, false);
    generator.AddMPI_Send(message.type, sent, message.countText, proc, message.tag, error);
    generator.AddEndFor();
    ReleaseTempArray(sent);
    // The root's own block: coordinate 0 along every dimension.
    Function()->CopyBlock(variable, message.name, whole, std::string(), false);
    ReleaseTempArray(whole);
    // The other processes reach this receive after their part of the gathering is done, which
    // matches the root: it finishes receiving and reading before it sends the first block.
    generator.AddElse();
    generator.AddMPI_Recv(message.type, message.name, message.countText, "0", message.tag, function->GetStatusName(),
                          error);
    generator.AddEndIf();
    return result;
}
