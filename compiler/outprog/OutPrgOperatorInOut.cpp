// INPUT and OUTPUT operators and IF.
#include "outprog/OutPrgOperator.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <utility>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "codegen/CodeGeneratorC.h"
#include "model/BuiltinFunctions.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgOperatorParts.h"
#include "outprog/OutPrgScope.h"

using namespace operator_parts;

// ---- Input and output ----

BoundsList OutPrgOperator::InOutBounds(const std::vector<CIndexObject*>& indexes, const CVariableObject* variable,
                                       bool subscripts) {
    // The list holds one entry for each index, in the order given. Callers turn entries into
    // subscripts by position, so none may be left out or moved.
    BoundsList list;
    // Fortran's implied loops run over these indexes too.
    FindEnclosingFunction()->DeclareIntegers(indexes);
    for (const CIndexObject* index : indexes) {
        IndexBounds bounds;
        // C subscripts count from the variable's own lower bound, whatever
        // part of it the statement reads or writes.
        GetIndexBounds(subscripts ? DimensionOf(variable, index) : index, bounds, LoopShift(index));
        // The statement names the loop variable as the unit knows it.
        bounds.SetName(LocalName(index));
        list.push_back(bounds);
    }
    return list;
}

// Turns each bound into a C subscript and lets IndexMacroElement join them with the variable.
// Callers take an empty result to mean that the plain name goes to the generator together with its
// bounds; any other text already holds its subscripts.
std::string OutPrgOperator::InOutMacroElement(const CVariableObject* variable, const BoundsList& bounds) {
    std::vector<std::string> subscripts;
    for (const IndexBounds& dimension : bounds)
        subscripts.push_back(CodeGeneratorC::Subscript(dimension));
    return IndexMacroElement(LocalName(variable), variable, subscripts);
}

// Gives each index without a loop an assignment to its variable. It reads fixedIndexes_, so it
// must run after the loops are opened, which fills that list, and before CloseLoops, which empties
// it.
void OutPrgOperator::SetFixedLoopVariables() {
    // C statements subscript through the index names, also for one point.
    for (CIndexObject* index : fixedIndexes_) {
        std::string value;
        SubstitutedIndexText(index, value);
        FindEnclosingFunction()->DeclareIntegerOnce(index);
        Generator().AddAssignment(LocalName(index), value);
    }
}

bool OutPrgOperator::GenerateInput() {
    auto* op = Cast<COperatorInput>(GetSource());
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    CVariableObject* variable = GetMainVariable();
    // Tested before the data file is opened, so a failure here leaves no file statements behind.
    if (!variable)
        return false;
    function->OpenDataFile(op->GetFileName(), OutPrgFunction::kDataFileRead);
    const int32_t unit = function->GetDataFileUnit();
    const std::string format = generator.FormatText(op);
    CDomainObject* domain = op->GetDomain();
    if (!domain) {
        // The address prefix is put before a variable of the function's own; a parameter's name is
        // passed on as it stands.
        std::string target = function->IsParameter(variable) ? std::string() : generator.AddressPrefix();
        target += LocalName(variable);
        generator.AddInputScalar(unit, target, format);
    } else {
        // Both languages loop over the points of the domain, its conditions
        // included, and read one value at each, so that they take the same
        // values from one file.
        OpenedList opened;
        // Opening the loops also records the fixed indexes that the next call assigns, so these
        // two steps cannot be swapped.
        OpenLoops(domain, opened);
        SetFixedLoopVariables();
        const bool c = generator.IsCLanguage();
        // In C the bounds carry the variable's own dimensions, from which subscripts are counted.
        // The Fortran branch below uses only their index names.
        const BoundsList bounds = InOutBounds(IndexesOf(domain), variable, c);
        if (c) {
            // A parameter sized at run time is a flat pointer.
            const std::string flat = InOutMacroElement(variable, bounds);
            if (flat.empty())
                generator.AddInputArray(unit, LocalName(variable), format, bounds);
            else
                generator.AddInputArray(unit, flat, format, BoundsList());
        } else {
            // Fortran reads one element by its index names: for indexes i and j the text is the
            // name, the opening mark, i, the separator, j and the closing mark.
            std::string element = LocalName(variable) + generator.SubscriptOpen();
            for (size_t i = 0; i < bounds.size(); ++i)
                element += (i > 0 ? generator.SubscriptSeparator() : "") + bounds[i].indexName;
            generator.AddInputScalar(unit, element + generator.SubscriptClose(), format);
        }
        // Closes the IFs and loops around the read and forgets the fixed indexes, so the
        // subscripts must have been written by now.
        CloseLoops(opened);
    }
    function->MarkDataFileEnd();
    return true;
}

bool OutPrgOperator::GenerateOutput() {
    auto* op = Cast<COperatorOutput>(GetSource());
    OutPrgFunction* function = FindEnclosingFunction();
    CodeGenerator& generator = Generator();
    CVariableObject* variable = GetMainVariable();
    if (!variable)
        return false;
    function->OpenDataFile(op->GetFileName(), OutPrgFunction::kDataFileWrite);
    const int32_t unit = function->GetDataFileUnit();
    const std::string format = generator.FormatText(op);
    CDomainObject* domain = op->GetDomain();
    std::string name;
    // A result parameter is written through its dereferenced form, so that text has to come before
    // the name.
    if (function->GetParameterKind(variable) == kParamResult)
        generator.DereferenceText(variable, name);
    name += LocalName(variable);
    if (!domain) {
        generator.AddOutputScalar(unit, name, format);
        function->MarkDataFileEnd();
        return true;
    }
    // For an array the format text goes out once, ahead of all loops, whereas a scalar passes it
    // along with its value.
    generator.AddOutputString(unit, format);
    std::vector<CIndexObject*> order;
    // Two index lists are needed: the output order decides how the loops nest, while the domain's
    // own order decides the place of each subscript. If they differ, say j, i against i, j, only
    // the loops are exchanged and the element stays the same.
    op->GetIndexOrder(order);
    std::vector<CIndexObject*> domainIndexes;
    op->GetDomainIndexes(domainIndexes);
    const bool c = generator.IsCLanguage();
    // The loop bounds follow the indexes of the statement itself; only the element bounds below
    // may take the variable's dimensions, and only in C.
    const BoundsList orderBounds = InOutBounds(order, variable, false);
    const BoundsList elementBounds = InOutBounds(domainIndexes, variable, c);
    if (c || domain->HasParentDomain()) {
        // C writes the loops around the statement in the output order.
        OpenedList opened;
        std::vector<CFormula*> conditions;
        std::vector<bool> negations;
        // Conditions need real IF blocks around the statement. The other branch opens none, which
        // is why a Fortran domain with a parent comes here too.
        CollectConditions(domain, conditions, negations);
        OpenIndexLoops(order, conditions, negations, opened);
        if (c)
            SetFixedLoopVariables();
        // A parameter sized at run time is a flat pointer in C.
        const std::string flat = c ? InOutMacroElement(variable, elementBounds) : std::string();
        // A flat element already contains its subscripts, so it is passed with empty element
        // bounds; otherwise the generator builds them from elementBounds.
        if (flat.empty())
            generator.AddOutputArray(unit, name, op, elementBounds, orderBounds);
        else
            generator.AddOutputArray(unit, flat, op, BoundsList(), orderBounds);
        CloseLoops(opened);
    } else {
        // No loop is opened here: the generator gets the order bounds and writes the iteration
        // into the statement itself.
        generator.AddOutputArray(unit, name, op, elementBounds, orderBounds);
    }
    generator.AddOutputString(unit, std::string());
    function->MarkDataFileEnd();
    return true;
}

bool OutPrgOperator::GenerateIf() {
    auto* condition = Cast<CExitCondition>(GetSource());
    std::string text;
    // The formula is tested first, so ConditionText is not called on a missing one. The IF is
    // written in either case, and the false result is what tells the caller of the failure.
    const bool result = condition->GetFormula() && ConditionText(condition->GetFormula(), text);
    Generator().AddIf(text);
    return result;
}
