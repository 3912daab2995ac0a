/*
 * Gives the objects of the output program their way to names, index bounds and temporary arrays.
 * An object climbs its parents to the function around it and to the program at the root, and keeps
 * both once found. Names are asked of that function, while the generator, its language and the
 * options come from the program's context. Bounds evaluated from an index shape the temporary
 * arrays, and their release must take the same branch as their declaration. An item must therefore
 * stand under its parents before it asks for names, bounds or temporaries.
 */
#include "outprog/OutPrgObject.h"

#include <algorithm>
#include <cassert>

#include "basic/CompilerContext.h"
#include "codegen/CodeGenerator.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgProgram.h"

OutPrgObject::~OutPrgObject() = default;

std::string OutPrgObject::LocalName(const CVelixNamedObject* object) {
    std::string text;
    GetLocalName(object, text);
    return text;
}

std::string OutPrgObject::OutputName(const CVelixNamedObject* object) {
    std::string text;
    GetOutputName(object, text);
    return text;
}

// A function counts as its own enclosing function, so a function class that did not override this
// would call itself without end.
void OutPrgObject::GetLocalName(const CVelixNamedObject* object, std::string& text) {
    OutPrgFunction* function = FindEnclosingFunction();
    assert(function && function != this && "every item lies in a function, which names locals itself");
    function->GetLocalName(object, text);
}

void OutPrgObject::GetOutputName(const CVelixNamedObject* object, std::string& text) {
    OutPrgFunction* function = FindEnclosingFunction();
    assert(function && function != this && "every item lies in a function, which forwards to the program");
    function->GetOutputName(object, text);
}

namespace {

// A bound's text with the shift of an index use i+k folded in.
std::string ShiftedText(const std::string& text, int32_t shift) {
    // The sign turns round because a use i+k reaches the bound at i = bound - k: "n" becomes "n -
    // 2" for shift 2 and "n + 2" for shift -2. Widening to 64 bits keeps the negation of the
    // smallest int32_t from overflowing.
    if (shift < 0)
        return text + " + " + std::to_string(-int64_t{shift});
    if (shift > 0)
        return text + " - " + std::to_string(shift);
    return text;
}

}  // namespace

// Sets the numeric bounds in every case, and the texts only where a bound evaluates to an
// expression. An index 1 .. 10 with shift 1 gives 0 .. 9, the values of i for which i+1 stays in
// range. The base texts keep the bound without the shift.
void OutPrgObject::GetIndexBounds(const CIndexObject* index, IndexBounds& bounds, int32_t shift) {
    EvaluatedFormula lower;
    if (CFormula* formula = index->GetLowerBound())
        lower = formula->Evaluate(Context());
    if (lower.IsExpression()) {
        std::string text;
        lower.GetText(text);
        bounds.SetLowerBaseText(text);
        bounds.SetLowerText(ShiftedText(text, shift));
    }
    bounds.SetLower(static_cast<int32_t>(int64_t{index->GetLower()} - shift));

    // An index without an upper formula takes over the lower one, so both texts agree, as for a
    // single point.
    EvaluatedFormula upper = lower;
    if (CFormula* formula = index->GetUpperBound())
        upper = formula->Evaluate(Context());
    if (upper.IsExpression()) {
        std::string text;
        upper.GetText(text);
        bounds.SetUpperBaseText(text);
        bounds.SetUpperText(ShiftedText(text, shift));
    }
    // With an open upper end the number is only a filler that the shift leaves alone; openUpper is
    // what tells callers that the extent is unknown.
    bounds.openUpper = index->IsRunTimeSize();
    if (bounds.openUpper)
        bounds.SetUpper(99999);
    else
        bounds.SetUpper(static_cast<int32_t>(int64_t{index->GetUpper()} - shift));
    bounds.SetName(index->GetIdentifierRef().GetNameOrEmpty());
    bounds.SetShift(shift);
}

BoundsList OutPrgObject::IndexBoundsList(const std::vector<CIndexObject*>& indexes) {
    BoundsList list;
    list.reserve(indexes.size());
    for (const CIndexObject* index : indexes)
        GetIndexBounds(index, list.emplace_back(), 0);
    return list;
}

BoundsList OutPrgObject::VariableBounds(const CVariableObject* variable) {
    const CDomainObject* domain = variable->GetDomain();
    if (!domain)
        return {};
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    return IndexBoundsList(indexes);
}

void OutPrgObject::SetParent(OutPrgObject* parent) {
    // The function and program found through the parents are kept and not cleared, so a second
    // parent would leave them pointing into the old nest.
    assert(!parent_ && "an object is placed once, so what its parents lead to stays");
    parent_ = parent;
}

OutPrgFunction* OutPrgObject::FindEnclosingFunction() {
    if (kind_ == kOutPrgFunction)
        return static_cast<OutPrgFunction*>(this);
    // Each parent keeps its answer, so a nest is climbed once in all.
    if (!function_ && parent_) {
        // Only a function that was found is kept. An object asked before it is placed gets null
        // and climbs again next time.
        function_ = parent_->FindEnclosingFunction();
        if (function_)
            ++function_->GetSource()->Model().ClimbSteps();
    }
    return function_;
}

OutPrgProgram* OutPrgObject::FindProgram() {
    // Only the object without a parent can answer as the program; a root of another kind yields
    // null, which its children do not keep either.
    if (!parent_)
        return kind_ == kOutPrgProgram ? static_cast<OutPrgProgram*>(this) : nullptr;
    if (!program_) {
        program_ = parent_->FindProgram();
        if (program_)
            ++program_->GetSource()->Model().ClimbSteps();
    }
    return program_;
}

const ProgramFamily& OutPrgObject::GetFamily() {
    const OutPrgProgram* program = FindProgram();
    assert(program && "objects are made only inside a program, whose family makes them");
    return program->GetProgramFamily();
}

GenerationContext& OutPrgObject::Context() {
    OutPrgProgram* program = FindProgram();
    assert(program && "objects are built and generated only inside a program, which holds the context");
    return program->GetContext();
}

CodeGenerator& OutPrgObject::Generator() { return Context().Generator(); }

int OutPrgObject::Language() { return Context().GetLanguage(); }

std::string OutPrgObject::DeclareTempArray(const BoundsList& bounds, TypeCode type, const std::string& base,
                                           bool runTime) {
    OutPrgFunction* function = FindEnclosingFunction();
    assert(function && "temporaries are locals of a unit");
    // The name is made unique in the function first, since the declaration, the allocation and the
    // later release all go by it.
    const std::string name = function->MakeUniqueSourceName(base);
    if (Context().Options().IsDynAlloc()) {
        Generator().AddVariablePtr(type, name, kStorageChosen, std::string(), false, bounds);
        Generator().AddAllocate(type, name, true, bounds);
    } else if (runTime) {
        // Extents known only where the program runs: no static array holds them.
        Generator().AddVariablePtr(type, name, kStorageChosen, std::string(), false, bounds);
        Generator().AddAllocate(type, name, true, bounds);
        // Remembered so that ReleaseTempArray deallocates this array although dynamic allocation
        // is off.
        function->AllocatedTemps().insert(name);
    } else {
        Generator().AddAllocateTempArray(type, name, bounds);
    }
    return name;
}

std::string OutPrgObject::DeclareDomainTempArray(const CDomainObject* domain, TypeCode type, const std::string& base,
                                                 bool runTime) {
    std::vector<CIndexObject*> indexes;
    domain->GetIndexes(indexes);
    BoundsList bounds;
    for (const CIndexObject* index : indexes) {
        IndexBounds b;
        GetIndexBounds(index, b, 0);
        // One-point dimensions are dropped. Numbers and texts must both agree for that: on i = 1
        // .. 10, j = 3 .. 3 the array has the dimension i alone.
        if (b.lower != b.upper || b.lowerText != b.upperText)
            bounds.push_back(b);
    }
    runTime = runTime || std::any_of(bounds.begin(), bounds.end(), [](const IndexBounds& b) { return b.openUpper; });
    return DeclareTempArray(bounds, type, base, runTime);
}

void OutPrgObject::ReleaseTempArray(const std::string& name) {
    OutPrgFunction* function = FindEnclosingFunction();
    // Mirrors the three ways of DeclareTempArray. The erase both tells whether the array was
    // allocated for its run-time extents and forgets the name.
    if (Context().Options().IsDynAlloc() || (function && function->AllocatedTemps().erase(name)))
        Generator().AddDeallocate(name, true);
    else
        Generator().AddDeallocateTempArray(name);
}

// The search starts at the owner, so a block passed in is not its own scope. Null comes back for a
// null object or when the owners run out.
const CVelixObject* HoldingScope(const CVelixObject* object) {
    const CVelixObject* owner = object ? OwnerOf(object) : nullptr;
    while (owner && (owner->GetKind() == kKindSequentialBlock || owner->GetKind() == kKindParallelBlock))
        owner = OwnerOf(owner);
    return owner;
}

namespace {

// Stops at the first variable the formula reads.
class VariableReader : public CFormulaVisitor {
public:
    void VisitVariableDeclaration(CVariableObject*) override { Stop(); }
};

}  // namespace

bool ReadsVariable(CFormula* formula) {
    if (!formula)
        return false;
    // The visitor stops at the first variable declaration it meets, so being stopped is the
    // answer. An absent bound reads nothing.
    VariableReader reader;
    reader.Visit(formula);
    return reader.IsStopped();
}

bool IsSizedAtRunTime(const CIndexObject* index) {
    return index->IsRunTimeSize() || ReadsVariable(index->GetLowerBound()) || ReadsVariable(index->GetUpperBound());
}

bool OutPrgObject::IsInitialIterationVariable(const CVariableObject* variable) {
    const CVelixObject* scope = HoldingScope(source_);
    // The cast below relies on this test: an INITIAL scope is owned by an iteration.
    if (!scope || scope->GetKind() != kKindInitial)
        return false;
    return Cast<CIteration>(OwnerOf(scope))->FindIterationVar(variable) != nullptr;
}
