// Reductions in a unit that holds blocks: each process reduces its own
// points, then the partial results of the processes holding the reduced
// points are combined, in the world or in a group of processes, and the
// result moved to the processes that read it. The groups' communicators.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "basic/CompilerContext.h"
#include "codegen/CodeGenerator.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/MPIVariant.h"
#include "outprog/OutPrgOperatorParts.h"
#include "outprog/OutPrgScope.h"

using namespace operator_parts;

namespace {

// Compares the ranges position by position, so the same ranges listed in another order count as a
// different group and get a communicator of their own.
bool SameGroup(const std::vector<ProcessRange>& a, const std::vector<ProcessRange>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const ProcessRange& x, const ProcessRange& y) {
               return x.firstProcess == y.firstProcess && x.lastProcess == y.lastProcess &&
                      x.distributionIndex == y.distributionIndex;
           });
}

// The reductions of a formula over distributed points, each outermost one.
class DistributedReductionFinder : public CFormulaVisitor {
public:
    explicit DistributedReductionFinder(MPIFunction& function) : function_(function) {}

    void VisitReductionFunction(CFormulaReductionFunction* node) override {
        CDomainObject* domain = node->GetDomain();
        const std::vector<CIndexObject*> indexes = IndexesOf(domain);
        if (domain && std::any_of(indexes.begin(), indexes.end(),
                                  [this](const CIndexObject* index) { return function_.DimensionOf(index); })) {
            found_.push_back(node);
            return;
        }
        CFormulaVisitor::VisitReductionFunction(node);
    }

    const std::vector<CFormulaReductionFunction*>& Found() const { return found_; }

private:
    MPIFunction& function_;
    std::vector<CFormulaReductionFunction*> found_;
};

}  // namespace

// ---- Process groups ----

const GridDimension& MPIFunction::DimensionOfIndex(const CDistributionIndex* index) const {
    const std::vector<GridDimension>& active = grid_.Active();
    const auto found = std::find_if(active.begin(), active.end(),
                                    [index](const GridDimension& dimension) { return dimension.index == index; });
    assert(found != active.end() && "process ranges lie along active distribution indexes");
    return *found;
}

// Returns one variable name per distinct list of ranges, so reductions over the same ranges share
// a communicator. This only declares and records it: CreateGroups emits the split later for the
// groups recorded by then, so it has to run after the last request.
std::string MPIFunction::GetGroupCommunicator(const std::vector<ProcessRange>& ranges) {
    for (const ProcessGroup& group : groups_)
        if (SameGroup(group.ranges, ranges))
            return group.communicator;
    const std::string name = DeclareLocalVariable(kTypeCodeMPIComm, "Comm");
    groups_.push_back({ranges, name});
    return name;
}

// Builds the number of the first process in the executing process's group, the sum of coordinate
// times stride. Dimensions with a range contribute their first process as a constant, the others
// the process's own coordinate. With strides 3 and 1 and a range starting at 1 along the first,
// the text is the second coordinate followed by "+3". With a range along every active dimension it
// is a plain number.
std::string MPIFunction::ProcessNumberText(const std::vector<ProcessRange>& ranges) {
    int64_t constant = 0;
    std::string text;
    for (const GridDimension& dimension : grid_.Active()) {
        const auto range = std::find_if(ranges.begin(), ranges.end(), [&dimension](const ProcessRange& r) {
            return r.distributionIndex == dimension.index;
        });
        if (range != ranges.end()) {
            constant += int64_t{range->firstProcess} * dimension.stride;
            continue;
        }
        text += (text.empty() ? "" : "+") + GetCoordinateName(dimension.index);
        if (dimension.stride > 1)
            text += "*" + std::to_string(dimension.stride);
    }
    if (text.empty())
        return std::to_string(constant);
    return constant > 0 ? text + "+" + std::to_string(constant) : text;
}

// Tests whether the executing process lies within all the ranges. Bounds that exclude nobody are
// left out: for 4 processes, the range 1 to 3 gives only the test for at least 1, and 0 to 3 gives
// none. An empty text therefore means that every process belongs to a group.
std::string MPIFunction::GroupConditionText(const std::vector<ProcessRange>& ranges) {
    CodeGenerator& generator = Generator();
    std::string text;
    const auto add = [&](const std::string& coordinate, int relation, int64_t value) {
        text += (text.empty() ? "" : generator.OperatorText(kOpAnd)) + coordinate + generator.OperatorText(relation) +
                std::to_string(value);
    };
    for (const ProcessRange& range : ranges) {
        const GridDimension& dimension = DimensionOfIndex(range.distributionIndex);
        if (range.firstProcess > 0)
            add(GetCoordinateName(dimension.index), kOpGreaterEqual, range.firstProcess);
        if (range.lastProcess < dimension.count - 1)
            add(GetCoordinateName(dimension.index), kOpLessEqual, range.lastProcess);
    }
    return text;
}

// Emits the splits at the start of the body and the frees where the generator stands at the call,
// so call it once the code using the communicators has been emitted.
void MPIFunction::CreateGroups() {
    if (groups_.empty())
        return;
    CodeGenerator& generator = Generator();
    const std::string error = GetErrorName();
    for (size_t k = 0; k < groups_.size(); ++k) {
        const ProcessGroup& group = groups_[k];
        generator.PushInsertPoint(bodyStart_);
        if (k == 0)
            generator.AddComment("Create communicating groups");
        // Every process of one group gets the number of its first process.
        const std::string colour = ProcessNumberText(group.ranges);
        const std::string condition = GroupConditionText(group.ranges);
        const std::string rank = QueriedRankName();
        if (!condition.empty())
            generator.AddIfThen(condition, false);
        // The rank as key keeps the processes in their world order. The first process of the
        // ranges thus becomes number 0 of its group, which the reductions to root "0" rely on.
        generator.AddMPI_Comm_split(colour, rank, group.communicator, error);
        if (!condition.empty()) {
            // The processes outside the ranges form a group never used.
            generator.AddElse();
            // MPI_Comm_split is collective, so the processes outside must call it too or the
            // others would wait forever. Process numbers end at the grid size minus 1, so the size
            // itself is a colour no real group has.
            generator.AddMPI_Comm_split(std::to_string(grid_.Size()), rank, group.communicator, error);
            generator.AddEndIf();
        }
        generator.PopInsertPoint();
        // Needs no condition, since both branches gave every process a communicator under this
        // name.
        generator.AddMPI_Comm_free(group.communicator, error);
    }
}

// ---- Reductions ----

bool MPIOperator::ExtremumStartsFromIdentity(const std::vector<CIndexObject*>& indexes) {
    return std::any_of(indexes.begin(), indexes.end(), [this](CIndexObject* index) { return DimensionOf(index); });
}

// Tells whether the result must reach every process or process 0 alone is enough. An exit
// condition needs it everywhere, because all processes have to take the same decision. A target
// whose only readers are outputs, or that has no readers, stays on process 0.
bool MPIOperator::NeedsResultBroadcast() {
    CVelixObject* source = GetSource();
    if (source->GetKind() == kKindExitCondition)
        return true;
    auto* assume = DynCast<COperatorAssume>(source);
    CVariableObject* target = assume && assume->GetTarget() ? assume->GetTarget()->GetVariable() : nullptr;
    if (!target)
        return false;
    // A DISTRIBUTED part's caller reads its parameters on every process.
    if (Function()->GetPart()->GetDistributionType() == kDistributed && Function()->IsParameter(target))
        return true;
    // The root writes the output; a read by any other operator, or of the
    // value carried to the next step, happens on every process.
    for (const CVariableObject* variable : {target, target->GetPairedVariable()}) {
        if (!variable)
            continue;
        for (const CVelixObject* reader : variable->GetReaders())
            if (reader->GetKind() != kKindOutput)
                return true;
    }
    return false;
}

// Returns the reduction when its partial results can be formed column by column, or null to make
// the caller open a loop nest over the operator's points. Only a single reduction qualifies, and
// it must be the very one that ColumnReduction picks.
CFormulaReductionFunction* MPIOperator::PartialsByColumns(CDomainObject* domain,
                                                          const std::vector<CFormulaReductionFunction*>& found) {
    if (found.size() != 1)
        return nullptr;
    // Every index a loop: a single point of a distributed index needs its
    // owner's test, which the loops of the columns do not open.
    const std::vector<const CDomainObject*> domains = {domain, found.front()->GetDomain()};
    for (const CDomainObject* each : domains)
        for (CIndexObject* index : IndexesOf(each))
            if (!IsLoopIndex(index))
                return nullptr;
    CFormulaReductionFunction* columns = ColumnReduction(domain);
    return columns == found.front() ? columns : nullptr;
}

// Prepares reductions whose value differs from point to point of the operator. It fills one array
// of partial results per reduction, combines each array with a single message, and records the
// combined array in perPointResults_. GenerateReduction then reads an element of it instead of
// reducing again, so this has to run before the assignment itself is generated. Without a formula
// or distributed reductions it emits nothing and reports success.
bool MPIOperator::CombinePerPointReductions(CDomainObject* domain) {
    const auto* assume = DynCast<COperatorAssume>(GetSource());
    if (!assume || !assume->GetFormula())
        return true;
    MPIFunction* function = Function();
    DistributedReductionFinder finder(*function);
    finder.Visit(assume->GetFormula());
    if (finder.Found().empty())
        return true;
    CodeGenerator& generator = Generator();
    const bool threads = UsesOpenMP();
    // The arrays hold the operator's points of this process.
    BoundsList bounds;
    // The number of array elements each message carries: local extents of 10 and 20 give 200, and
    // an operator without indexes gives 1.
    int64_t count = 1;
    for (CIndexObject* index : IndexesOf(domain)) {
        IndexBounds b;
        GetIndexBounds(index, b, 0);
        bounds.push_back(b);
        count *= b.GetCount();
    }
    // Allocations and the messages run on one thread, the messages after
    // every thread has written its points.
    const auto enterSingle = [&generator, threads](bool afterLoops) {
        if (!threads)
            return;
        if (afterLoops)
            generator.AddOpenMP_SetWait();
        generator.AddOpenMP_PushState();
        generator.AddOpenMP_EnsureNotParallelOrSingle();
        generator.AddOpenMP_SetWait();
    };
    const auto leaveSingle = [&generator, threads] {
        if (threads)
            generator.AddOpenMP_PopState();
    };
    const bool allocates = Context().Options().IsDynAlloc();
    if (allocates)
        enterSingle(false);
    std::vector<std::string> partials;
    for (CFormulaReductionFunction* reduction : finder.Found()) {
        const TypeCode type = TypeCodeOf(reduction->GetType());
        partials.push_back(DeclareTempArray(bounds, type, "Part"));
        const std::string combined = DeclareTempArray(bounds, type, "Global");
        perPointResults_[reduction] = combined;
        // The combined arrays outlive this method, since the assignment reads them; the partial
        // ones are released as soon as they have been sent.
        receiveBuffers_.push_back(combined);
    }
    if (allocates)
        leaveSingle();

    // The combined arrays are already registered but not yet filled. This flag makes
    // GenerateReduction emit the real reduction loops for these nodes rather than read from those
    // arrays.
    writingPartials_ = true;
    bool result = true;
    if (CFormulaReductionFunction* columns = PartialsByColumns(domain, finder.Found())) {
        // One sum over the rows of the operator's first index: each
        // element meets its terms in the same order as in its own loop.
        loopMark_ = generator.MarkInsertPoint();
        loopMarkInSingle_ = false;
        // Set around this one call only and cleared afterwards, so that a later column reduction
        // does not write into this array.
        columnPartial_ = partials.front();
        result = GenerateColumnReduction(domain, columns, {});
        columnPartial_.clear();
    } else {
        OpenedList opened;
        result = OpenLoops(domain, opened);
        // Makes the inside of the loops the place for statements the reductions need, as each
        // partial result depends on the current point. It is popped before the loops close.
        statementMarks_.push_back(generator.MarkInsertPoint());
        for (size_t k = 0; k < partials.size(); ++k) {
            std::string partial;
            // The call stands before the && so that code is still generated for every reduction
            // after one has failed; the same holds for closing the loops below.
            result = GenerateReduction(finder.Found()[k], partial, nullptr) && result;
            std::string element;
            DomainElementText(partials[k], domain, true, element);
            generator.AddAssignment(element, partial);
        }
        statementMarks_.pop_back();
        result = CloseLoops(opened) && result;
    }
    writingPartials_ = false;
    ReleaseNames();

    // The processes that differ only along the reduced dimensions hold the
    // same points of the operator; each adds its own reduced points.
    enterSingle(true);
    const std::string error = function->GetErrorName();
    for (size_t k = 0; k < partials.size(); ++k) {
        CFormulaReductionFunction* reduction = finder.Found()[k];
        std::vector<ProcessRange> ranges;
        for (CIndexObject* index : IndexesOf(reduction->GetDomain())) {
            const GridDimension* dimension = DimensionOf(index);
            if (!dimension)
                continue;
            // The range spans the whole dimension even if the reduction covers part of it. Every
            // process then enters the Allreduce, which needs no condition, and one without reduced
            // points contributes just its starting value.
            ProcessRange whole;
            whole.lastProcess = static_cast<int32_t>(dimension->count - 1);
            whole.distributionIndex = dimension->index;
            ranges.push_back(whole);
        }
        // An empty name stands for the world, used when the reduction runs over every active
        // dimension. Otherwise, on a 2 by 3 grid reduced along the dimension of 3, two groups of
        // three processes combine their own arrays.
        const std::string communicator = ranges.size() == function->GetGrid().Active().size()
                                             ? std::string()
                                             : function->GetGroupCommunicator(ranges);
        generator.AddMPI_Allreduce(partials[k], perPointResults_[reduction], std::to_string(count),
                                   TypeCodeOf(reduction->GetType()), reduction->GetReductionId(), communicator, error);
        ReleaseTempArray(partials[k]);
    }
    leaveSingle();
    return result;
}

// Produces the text of a reduction's value and emits the messages that make it valid. The
// inherited method generates the local loops; this one decides from the process ranges whether and
// how the partial results are combined. A null index list means all indexes of the reduction's
// domain. The combined value reaches every process or process 0 only, as NeedsResultBroadcast
// decides.
bool MPIOperator::GenerateReduction(CFormulaFunction* reduction, std::string& text,
                                    const std::vector<CIndexObject*>* indexes) {
    MPIFunction* function = Function();
    if (fullMode_ || !function->HoldsBlocks())
        return CUDACommonOperator::GenerateReduction(reduction, text, indexes);
    const auto perPoint = perPointResults_.find(reduction);
    if (perPoint != perPointResults_.end()) {
        if (writingPartials_)
            return CUDACommonOperator::GenerateReduction(reduction, text, indexes);
        return DomainElementText(perPoint->second, currentDomain_, true, text);
    }
    auto* node = Cast<CFormulaReductionFunction>(reduction);
    std::vector<ProcessRange> ranges;
    for (CIndexObject* index : indexes ? *indexes : IndexesOf(node->GetDomain())) {
        const GridDimension* dimension = DimensionOf(index);
        if (dimension)
            ranges.push_back(function->RangeOf(index, *dimension));
    }
    // Here covers means that the ranges exclude no process, single that one process along each
    // ranged dimension holds the points. The root is the first holder, with coordinate 0 along
    // dimensions without a range. With strides 3 and 1, ranges 1 to 1 and 0 to 2 give root 3 and
    // neither flag; 1 to 1 and 2 to 2 give root 5 and single.
    bool covers = true;
    bool single = true;
    int64_t root = 0;
    for (const ProcessRange& range : ranges) {
        const GridDimension& dimension = function->DimensionOfIndex(range.distributionIndex);
        covers = covers && range.firstProcess == 0 && range.lastProcess == dimension.count - 1;
        single = single && range.firstProcess == range.lastProcess;
        root += int64_t{range.firstProcess} * dimension.stride;
    }
    std::string partial;
    // Saved and restored because reductions can nest: the inner one must not change what the outer
    // one has set. It is true only while generating a partial result that a reduce will combine.
    const bool outerCombines = combinesPartial_;
    combinesPartial_ = !ranges.empty() && !single;
    const bool result = CUDACommonOperator::GenerateReduction(reduction, partial, indexes);
    combinesPartial_ = outerCombines;
    CodeGenerator& generator = Generator();
    // No distributed index: each process has computed the full value itself, so no message is
    // needed.
    if (ranges.empty()) {
        text += partial;
        return result;
    }
    // The processes that differ only along a dimension the reduction does
    // not run over hold the same points: each group of them counts its
    // values once.
    const bool replicated = ranges.size() < function->GetGrid().Active().size();
    const bool broadcast = NeedsResultBroadcast();
    const TypeCode type = TypeCodeOf(node->GetType());
    const ReductionId kind = node->GetReductionId();
    const std::string error = function->GetErrorName();
    const std::string rootText = std::to_string(root);
    // Sends the value from the root to process 0, both sides using the same tag. It is called only
    // for a root other than 0; otherwise process 0 would send to itself before reaching its
    // receive, and could block there.
    const auto moveToRoot = [&](const std::string& buffer) {
        const int32_t tag = function->NextTag();
        const std::string rank = function->QueriedRankName();
        generator.AddIfThenCompare(rank, kOpEqual, rootText, false);
        generator.AddMPI_Send(type, buffer, "1", "0", tag, error);
        generator.AddEndIf();
        generator.AddIfThenCompare(rank, kOpEqual, "0", false);
        generator.AddMPI_Recv(type, buffer, "1", rootText, tag, function->GetStatusName(), error);
        generator.AddEndIf();
    };
    // The messages go to the statement mark, ahead of the statement that will contain the returned
    // text, so the value is complete when it is read.
    generator.PushInsertPoint(GetStatementMark());
    const std::string send = generator.AddressPrefix() + partial;
    if (single) {
        // One process's points: its partial result is the whole one.
        if (broadcast)
            generator.AddMPI_Bcast(type, send, "1", rootText, std::string(), error);
        else if (root != 0)
            moveToRoot(send);
        generator.PopInsertPoint();
        text += partial;
        return result;
    }
    auto* scope = dynamic_cast<OutPrgExecScope*>(GetParent());
    assert(scope && "an operator lies in an execution scope");
    // A separate variable receives the result, because MPI does not allow the send and receive
    // buffers of a reduction to overlap.
    const std::string global = scope->DeclareLocalVariable(type, "Global");
    const std::string receive = generator.AddressPrefix() + global;
    // All processes hold distinct reduced points, so the world itself serves as the group and
    // process 0 gets the result directly.
    if (covers && !replicated) {
        if (broadcast)
            generator.AddMPI_Allreduce(send, receive, "1", type, kind, std::string(), error);
        else
            generator.AddMPI_Reduce(send, receive, "1", type, kind, "0", std::string(), error);
    } else {
        // The group's first process receives the result.
        const std::string communicator = function->GetGroupCommunicator(ranges);
        const std::string condition = function->GroupConditionText(ranges);
        if (!condition.empty())
            generator.AddIfThen(condition, false);
        // Only processes inside the ranges take part. When points are replicated, several groups
        // reduce side by side, and each of their first processes ends up with the same total
        // rather than a multiple of it.
        generator.AddMPI_Reduce(send, receive, "1", type, kind, "0", communicator, error);
        if (!condition.empty())
            generator.AddEndIf();
        // Stands outside the condition, since a broadcast in the world has to be entered by every
        // process, including those without reduced points.
        if (broadcast)
            generator.AddMPI_Bcast(type, receive, "1", rootText, std::string(), error);
        else if (root != 0)
            moveToRoot(receive);
    }
    generator.PopInsertPoint();
    // The returned text still refers to this variable, so its name is only queued here and becomes
    // reusable when ReleaseNames runs.
    releasedNames_.push_back(global);
    text += global;
    return result;
}
