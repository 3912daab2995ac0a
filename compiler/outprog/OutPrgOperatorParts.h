#pragma once
// What the files of OutPrgOperator share: small questions about domains,
// indexes and operators. Only those files include it.
#include <string>
#include <vector>

#include "model/FormulaVisitor.h"
#include "model/ReductionId.h"
#include "model/ValueType.h"

class CDomainObject;
class CFormula;
class CFormulaFunction;
class CIndexObject;
class CVariableObject;
class CVelixNamedObject;
class CVelixObject;

namespace operator_parts {

std::vector<CIndexObject*> IndexesOf(const CDomainObject* domain);
CIndexObject* FindByName(const std::vector<CIndexObject*>& indexes, const CVelixNamedObject* index);
bool IsLoopIndex(const CIndexObject* index);
std::string InParentheses(const std::string& text, bool wrap);

// The conditions of a domain and of its parents, each with the flag that
// negates it on the second domain of a couple.
void CollectConditions(const CDomainObject* domain, std::vector<CFormula*>& conditions, std::vector<bool>& negations);
bool HasConditions(const CDomainObject* domain);

// Stops at a call of a part or FUNCTION, which may read or write files.
class CallFinder : public CFormulaVisitor {
public:
    void VisitFunction(CFormulaFunction* node) override;
};

// The value a SUM (0) or MULT (1) total starts from, in the type's form.
std::string ReductionStartText(ReductionId kind, ValueType type);

// Whether the points of the operator may be visited in any order: an
// assignment without calls, whose points are independent of each other.
bool IsOrderFree(const CVelixObject* op);

// The iteration variable of `variable` when the operator stands in that
// iteration's BOUNDARY scope: boundary values reach the shadow too, so that
// the first step reads them.
CVariableObject* BoundaryShadow(const CVelixObject* op, const CVariableObject* variable);

// The variable's domain index of the same name as `index`, else `index`.
const CIndexObject* DimensionOf(const CVariableObject* variable, const CIndexObject* index);

// The value no point of a MIN (the largest) or a MAX (the least) can pass,
// in C or Fortran; total names the variable whose kind Fortran takes.
std::string ExtremumIdentityText(bool c, ReductionId kind, ValueType type, const std::string& total);

}  // namespace operator_parts
