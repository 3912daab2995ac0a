/*
 * Walks a formula tree by switching on a node's kind and calling the matching virtual method,
 * whose base version goes on to the operands, arguments, index conditions and declarations below
 * it. Whatever has a name ends in VisitIdentifier, the lowest hook a subclass can override. The
 * two subclasses run the base walk first and then add their own work on a vector the caller owns:
 * one appends the indexes of reduction domains to it, the other looks indexes up in it and stops
 * at a match. The stop flag is tested on entry to the methods, so a stopped walk unwinds without
 * going deeper.
 */
#include "model/FormulaVisitor.h"

#include <algorithm>

#include "model/ConstantObject.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/IndexObject.h"
#include "model/Iteration.h"
#include "model/ModelContext.h"
#include "model/VariableObject.h"

// Null is accepted, so operands and argument formulas can be passed on without a test. The visit
// is counted before the switch, so a node of a kind the switch does not list counts too.
void CFormulaVisitor::Visit(CFormula* formula) {
    if (stopped_ || !formula)
        return;
    ++formula->Model().FormulaVisits();
    switch (formula->GetKind()) {
    case kKindFormulaVariable: VisitVariable(Cast<CFormulaVariable>(formula)); return;
    case kKindFormulaOperator: VisitOperator(Cast<CFormulaOperator>(formula)); return;
    case kKindFormulaValue: VisitValue(Cast<CFormulaValue>(formula)); return;
    case kKindFormulaFunction: VisitFunction(Cast<CFormulaFunction>(formula)); return;
    case kKindReductionFunction: VisitReductionFunction(Cast<CFormulaReductionFunction>(formula)); return;
    case kKindArithmeticFunction: VisitArithmeticFunction(Cast<CFormulaArithmeticFunction>(formula)); return;
    case kKindLRFunction: VisitLRFunction(Cast<CFormulaLRFunction>(formula)); return;
    default: return;
    }
}

void CFormulaVisitor::VisitOperator(CFormulaOperator* node) {
    if (stopped_)
        return;
    // The flag needs no test between the operands: Visit returns at once when the left one stopped
    // the walk.
    Visit(node->GetLeft());
    if (node->GetRight())
        Visit(node->GetRight());
}

void CFormulaVisitor::VisitVariableDeclaration(CVariableObject* variable) {
    if (!stopped_)
        VisitIdentifier(variable->GetIdentifierRef());
}

// A node without a declaration is passed over together with its index conditions. Conditions are
// walked only for a declared variable; for the other kinds the name alone is visited.
void CFormulaVisitor::VisitVariable(CFormulaVariable* node) {
    CVelixObject* declaration = node->GetDeclaration();
    if (stopped_ || !declaration)
        return;
    switch (declaration->GetKind()) {
    case kKindVariable: {
        VisitVariableDeclaration(Cast<CVariableObject>(declaration));
        CVelixObject::ChildIterator it;
        // A stop does not break this loop, but the remaining rounds do nothing, because
        // VisitIndexCondition tests the flag first.
        for (CIndexCondition* condition = node->FirstIndexCondition(it); condition;
             condition = node->NextIndexCondition(it))
            VisitIndexCondition(condition);
        return;
    }
    case kKindIndex: VisitIndex(Cast<CIndexObject>(declaration)); return;
    case kKindIterationIndex: VisitIterationIndex(Cast<CIterationIndex>(declaration)); return;
    case kKindDomainParameter: VisitDomainParameter(Cast<CDomainParameter>(declaration)); return;
    case kKindConstant: VisitConstant(Cast<CConstant>(declaration)); return;
    default: return;
    }
}

void CFormulaVisitor::VisitValue(CFormulaValue*) {}

// The three special function kinds come through here by a virtual call, so one override of
// VisitFunction sees every function node. The function's own name is visited before its arguments.
void CFormulaVisitor::VisitFunction(CFormulaFunction* node) {
    if (stopped_)
        return;
    VisitIdentifier(node->GetIdentifierRef());
    CVelixObject::ChildIterator it;
    for (CActualParameter* argument = node->FirstArgument(it); argument; argument = node->NextArgument(it))
        VisitActualParameter(argument);
}

void CFormulaVisitor::VisitArithmeticFunction(CFormulaArithmeticFunction* node) {
    if (!stopped_)
        VisitFunction(node);
}

// The arguments come before the domain, and a stop in them keeps the domain from being visited.
void CFormulaVisitor::VisitReductionFunction(CFormulaReductionFunction* node) {
    if (stopped_)
        return;
    VisitFunction(node);
    if (node->GetDomainRef())
        VisitDomainRef(node->GetDomainRef());
}

void CFormulaVisitor::VisitLRFunction(CFormulaLRFunction* node) {
    if (!stopped_)
        VisitFunction(node);
}

void CFormulaVisitor::VisitIndex(CIndexObject* index) {
    if (!stopped_)
        VisitIdentifier(index->GetIdentifierRef());
}

void CFormulaVisitor::VisitIterationIndex(CIterationIndex* index) {
    if (!stopped_)
        VisitIdentifier(index->GetIdentifierRef());
}

void CFormulaVisitor::VisitDomainParameter(CDomainParameter* parameter) {
    if (!stopped_)
        VisitIdentifier(parameter->GetIdentifierRef());
}

void CFormulaVisitor::VisitConstant(CConstant* constant) {
    if (!stopped_)
        VisitIdentifier(constant->GetIdentifierRef());
}

void CFormulaVisitor::VisitIdentifier(const IdentifierRef&) {}

void CFormulaVisitor::VisitActualParameter(CActualParameter* argument) {
    if (stopped_)
        return;
    if (argument->GetDomain())
        VisitNamedObject(argument->GetDomain());
    Visit(argument->GetFormula());
}

// Only the domain's name is visited. A subclass that needs the indexes of the domain has to ask
// the domain for them, as RedFuncIndexAdder does.
void CFormulaVisitor::VisitDomainRef(CDomainRef* reference) {
    if (!stopped_ && reference->GetDomain())
        VisitNamedObject(reference->GetDomain());
}

void CFormulaVisitor::VisitNamedObject(CVelixNamedObject* object) {
    if (!stopped_)
        VisitIdentifier(object->GetIdentifierRef());
}

void CFormulaVisitor::VisitIndexCondition(CIndexCondition* condition) {
    if (stopped_)
        return;
    // A condition on an enclosing iteration's counter names no index of a domain.
    CVelixNamedObject* index = condition->GetIndex();
    if (CIndexObject* named = DynCast<CIndexObject>(index))
        VisitIndex(named);
    else if (CIterationIndex* counter = DynCast<CIterationIndex>(index))
        VisitIterationIndex(counter);
    // Walked whichever kind the index was, so a formula inside a condition is seen even when its
    // index got no call of its own.
    Visit(condition->GetFormula());
}

// The base call walks the arguments, and an inner reduction comes back to this method from there.
// A reduction over K whose argument reduces over L therefore appends L before K.
void RedFuncIndexAdder::VisitReductionFunction(CFormulaReductionFunction* node) {
    // Nested reductions in the argument come first.
    CFormulaVisitor::VisitReductionFunction(node);
    CDomainObject* domain = node->GetDomain();
    if (!domain)
        return;
    std::vector<CIndexObject*> reduced;
    domain->GetIndexes(reduced);
    for (CIndexObject* index : reduced) {
        // Compared by IsSameIndex and not by pointer, and against everything the caller's vector
        // holds, so entries from an earlier walk are not repeated either.
        const bool known = std::any_of(indexes_->begin(), indexes_->end(),
                                       [index](const CIndexObject* other) { return IsSameIndex(*index, *other); });
        if (!known)
            indexes_->push_back(index);
    }
}

// Reached from a variable node that names an index, from an index condition, and from the loop
// over unconditioned indexes in VisitVariable.
void IndexesUsageChecker::VisitIndex(CIndexObject* index) {
    CFormulaVisitor::VisitIndex(index);
    const bool named = std::any_of(indexes_->begin(), indexes_->end(),
                                   [index](const CIndexObject* other) { return IsSameIndex(*index, *other); });
    if (named)
        Stop();
}

void IndexesUsageChecker::VisitVariable(CFormulaVariable* node) {
    CFormulaVisitor::VisitVariable(node);
    const CVariableObject* variable = DynCast<CVariableObject>(node->GetDeclaration());
    if (IsStopped() || !variable)
        return;
    const CDomainObject* domain = variable->GetDomain();
    if (!domain)
        return;
    std::vector<CIndexObject*> implicit;
    domain->GetIndexes(implicit);
    CVelixObject::ChildIterator it;
    for (CIndexCondition* condition = node->FirstIndexCondition(it); condition;
         condition = node->NextIndexCondition(it)) {
        const CVelixNamedObject* named = condition->GetIndex();
        if (!named)
            continue;
        implicit.erase(std::remove_if(implicit.begin(), implicit.end(),
                                      [named](const CIndexObject* index) { return IsSameIndex(*index, *named); }),
                       implicit.end());
    }
    // A match does not leave the loop; later calls can only set the flag again.
    for (CIndexObject* index : implicit)
        VisitIndex(index);
}
