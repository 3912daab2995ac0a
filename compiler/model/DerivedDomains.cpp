// Domains the compiler derives from others: the points an operator touches
// of a variable, reshaped by index conditions, by the equations of an
// argument's ON domain, or widened by the domain of a reduction.
#include <algorithm>
#include <string>
#include <vector>

#include "basic/MessageTable.h"
#include "model/DomainObject.h"
#include "model/Formula.h"
#include "model/FormulaShapes.h"
#include "model/IndexObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

using IndexList = std::vector<CIndexObject*>;

// A null domain gives an empty list, so callers can treat a scalar like a domain without
// dimensions. The list holds the domain's own index objects, not copies.
IndexList IndexesOf(const CDomainObject* domain) {
    IndexList indexes;
    if (domain)
        domain->GetIndexes(indexes);
    return indexes;
}

// The position of the first index named like the object, or end.
IndexList::iterator FindByName(IndexList& list, const CVelixNamedObject& object) {
    return std::find_if(list.begin(), list.end(),
                        [&object](const CIndexObject* index) { return IsSameIndex(*index, object); });
}

// Removes the first match and tells whether there was one. The erase invalidates iterators into
// the list, so a caller must not keep one across this call.
bool RemoveByName(IndexList& list, const CVelixNamedObject& object) {
    auto it = FindByName(list, object);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Null when the object is null or its owner is not a scope. NewDerivedDomain and NewIndexCopy
// dereference the scope, so the object passed here must belong to one whenever a domain is going
// to be derived from it.
CScopeObject* ScopeOf(const CVelixNamedObject* object) {
    return object ? dynamic_cast<CScopeObject*>(object->GetOwner()) : nullptr;
}

// A new domain in the scope, placed at `place`, named `name`.
CDomainObject* NewDerivedDomain(CScopeObject* scope, const CVelixObject* place, const std::string& name) {
    CDomainObject* domain = scope->NewDomain();
    if (place)
        domain->CopyPosition(*place);
    // An empty name leaves the naming to the caller: ApplyModifications and FindConditionDomain
    // create the domain early and name it once they know what it became.
    if (!name.empty())
        domain->SetName(name);
    return domain;
}

// A copy of the index's range and name, a child of the scope.
CIndexObject* NewIndexCopy(CScopeObject* scope, const CIndexObject& model) {
    // A copy is needed because the callers change the range in place with SetRangeFrom, Shift or
    // Scale, and the declared index must keep its own range.
    CIndexObject* index = new (model.Model()) CIndexObject(scope);
    scope->AddChild(index);
    index->CopyRange(model);
    return index;
}

// The index a formula variable names, or null.
CIndexObject* NamedIndex(CFormula* formula) { return DeclaredAs<CIndexObject>(formula); }

// An index equation i = e: the equal sign with an index on its left.
CFormulaOperator* AsIndexEquation(CFormula* condition) {
    CFormulaOperator* equation = AsFormulaOperator(condition);
    // The index must stand on the left: i = j + 1 is accepted, j + 1 = i gives null. The callers
    // treat null as an ordinary condition, not as an error.
    return equation && equation->GetCode() == kOpEqual && NamedIndex(equation->GetLeft()) ? equation : nullptr;
}

// The INTEGER value of a constant formula.
bool IntegerConstant(CFormula* formula, int32_t& value) {
    if (!formula || !formula->IsConstant())
        return false;
    const TypedValue folded = formula->EvaluateValue();
    // The type of the folded value decides, so a constant of another type is refused even if its
    // value is whole. On false, value is left unchanged.
    if (folded.GetTag() != kTypeInteger)
        return false;
    value = folded.ToInteger();
    return true;
}

// Goes through WrapSubtract instead of a unary minus, because negating the lowest int32_t is
// undefined in C++.
int32_t Negated(int32_t value) { return WrapSubtract(0, value); }

// True for an empty list too, so an operator without dimensions counts as a single point.
bool AllOnePoint(const IndexList& indexes) {
    return std::all_of(indexes.begin(), indexes.end(), [](const CIndexObject* x) { return x->IsOnePoint(); });
}

}  // namespace

// Stores the same formula objects the other domain holds, not copies of them, and records this in
// the bit.
void CDomainObject::ShareConditions(const std::vector<CFormula*>& conditions) {
    MakeDetails().conditions = conditions;
    SetBit(kConditionsShared, true);
}

// Joins the dimensions of both domains, those of a first. With (i, j) and (j, k) the result is (i,
// j, k) if allowShared is set, with j taken from a; otherwise it is null. If one domain is null
// the other is returned itself, not a copy, so the result must not be changed as if it were new.
CDomainObject* CDomainObject::Sum(CDomainObject* a, CDomainObject* b, bool allowShared) {
    if (!b)
        return a;
    if (!a)
        return b;
    IndexList rest = IndexesOf(b);
    const IndexList own = IndexesOf(a);
    // The check for shared names runs before the new domain is made, so a refused sum leaves no
    // domain behind in the scope.
    for (const CIndexObject* x : own) {
        if (FindByName(rest, *x) != rest.end() && !allowShared)
            return nullptr;
    }
    CDomainObject* sum = NewDerivedDomain(ScopeOf(a), b, a->GetDisplayName() + " + " + b->GetDisplayName());
    for (CIndexObject* x : own) {
        RemoveByName(rest, *x);
        sum->AddRange(x);
    }
    for (CIndexObject* y : rest)
        sum->AddRange(y);
    return sum;
}

// Replaces the argument's dimensions that have an index equation by the operator's ranges. With i
// = 1..10 in the operator and j = i - 1 on the argument, j becomes 0..9. False means an equation
// was not usable. The flag covers turns false when an operator dimension of more than one point is
// not used by any equation.
bool CDomainObject::ApplyModifications(CDomainObject* operatorDomain, CDomainObject* argumentDomain,
                                       CDomainObject*& result, bool& covers) {
    result = nullptr;
    covers = true;
    if (!operatorDomain || !argumentDomain) {
        result = operatorDomain ? operatorDomain : argumentDomain;
        return true;
    }
    // Follows the base domains down to the one without a base; only the conditions of that last
    // domain are read.
    if (argumentDomain->HasBaseDomain())
        return ApplyModifications(operatorDomain, argumentDomain->GetBaseDomain(), result, covers);

    CScopeObject* scope = ScopeOf(argumentDomain);
    std::vector<const CIndexObject*> used;
    for (CFormula* condition : argumentDomain->GetConditionList()) {
        CFormulaOperator* equation = AsIndexEquation(condition);
        if (!equation)
            continue;
        // Only the operator's index plus or minus INTEGER constants maps
        // onto the argument's dimension.
        int32_t shift = 0;
        CFormula* e = equation->GetRight();
        // Takes the constants off from the right, outermost operator first: for i + 2 - 1 the
        // shift goes to -1, then to 1, and e ends at i. A constant on the left, as in 2 + i, is
        // refused because the right operand has to be the constant.
        for (CFormulaOperator* op = AsFormulaOperator(e); op; op = AsFormulaOperator(e)) {
            int32_t value = 0;
            if ((op->GetCode() != kOpAdd && op->GetCode() != kOpSubtract) || !IntegerConstant(op->GetRight(), value)) {
                op->ReportError(kMsgIllegalIndexCondition);
                return false;
            }
            shift = WrapAdd(shift, op->GetCode() == kOpAdd ? value : Negated(value));
            e = op->GetLeft();
        }
        CIndexObject* leaf = NamedIndex(e);
        // The name alone is not enough: the index must belong to the operator's domain, since its
        // range is what gets mapped.
        CIndexObject* y = leaf ? operatorDomain->FindSameIndex(*leaf) : nullptr;
        if (!y) {
            if (e)
                e->ReportError(kMsgIllegalIndexCondition);
            return false;
        }
        // Created at the first equation only. A result that is still null after the loop therefore
        // means that there were no equations.
        if (!result)
            result = NewDerivedDomain(scope, argumentDomain, std::string());
        CIndexObject* mapped = NewIndexCopy(scope, *NamedIndex(equation->GetLeft()));
        // The new index keeps the name of the argument's dimension but takes the operator's range,
        // which is then moved by the collected shift.
        mapped->SetRangeFrom(*y);
        mapped->Shift(shift);
        result->AddRange(mapped);
        used.push_back(y);
    }
    const IndexList operatorIndexes = IndexesOf(operatorDomain);
    // Without equations the argument's domain is returned itself. No operator index is mapped
    // then, so it covers the operator only if each operator index is one point.
    if (!result) {
        result = argumentDomain;
        covers = AllOnePoint(operatorIndexes);
        return true;
    }
    // The mapped dimensions come first; the argument's remaining ones follow in their own order.
    // Comparing by name keeps a replaced dimension from being added a second time.
    IndexList mapped = IndexesOf(result);
    for (CIndexObject* x : IndexesOf(argumentDomain)) {
        if (FindByName(mapped, *x) == mapped.end())
            result->AddRange(x);
    }
    result->SetName(argumentDomain->GetDisplayName() + " with Domain Modifications");
    for (const CIndexObject* x : operatorIndexes) {
        if (std::find(used.begin(), used.end(), x) == used.end() && !x->IsOnePoint())
            covers = false;
    }
    return true;
}

// Drops the dimensions that equations map from. For a domain (i, j) with j = i + 1, i goes and j
// stays. The domain itself comes back when there is nothing to drop, and null when no dimension is
// left.
CDomainObject* CDomainObject::WithoutModifications(CDomainObject* domain) {
    if (!domain)
        return nullptr;
    if (domain->HasBaseDomain())
        return WithoutModifications(domain->GetBaseDomain());
    // The dimensions the equations map from, and the other conditions.
    std::vector<const CVelixNamedObject*> mappedFrom;
    std::vector<CFormula*> setAside;
    for (CFormula* condition : domain->GetConditionList()) {
        CFormulaOperator* equation = AsIndexEquation(condition);
        if (!equation) {
            setAside.push_back(condition);
            continue;
        }
        // Descends through the left operands to the index, as in i + 2 - 1, without checking
        // operators or constants and without reporting anything.
        CFormula* leaf = equation->GetRight();
        while (CFormulaOperator* op = AsFormulaOperator(leaf))
            leaf = op->GetLeft();
        CFormulaVariable* variable = AsFormulaVariable(leaf);
        auto* declaration = variable ? dynamic_cast<const CVelixNamedObject*>(variable->GetDeclaration()) : nullptr;
        if (declaration)
            mappedFrom.push_back(declaration);
    }
    if (mappedFrom.empty())
        return domain;
    IndexList kept;
    for (CIndexObject* x : IndexesOf(domain)) {
        const bool mapped = std::any_of(mappedFrom.begin(), mappedFrom.end(),
                                        [x](const CVelixNamedObject* from) { return IsSameIndex(*x, *from); });
        if (!mapped)
            kept.push_back(x);
    }
    if (kept.empty())
        return nullptr;
    // A new domain is built because the original still needs its equations. The new one carries
    // only the conditions that are not index equations.
    CDomainObject* plain = NewDerivedDomain(ScopeOf(domain), domain, domain->GetDisplayName() + "without modificators");
    for (CIndexObject* x : kept)
        plain->AddRange(x);
    plain->ShareConditions(setAside);
    return plain;
}

namespace {

// Reshapes the copy n of a dimension by the formula of one index condition:
// n := ((m + add) * mult) / div + shift, where m is the operator's index the
// formula names, or a single point for a constant formula.
class ConditionShape {
public:
    // Both arguments are kept as references and must outlive this object. The index is changed in
    // place, so it has to be a copy.
    ConditionShape(const IndexList& operatorIndexes, CIndexObject& index)
        : operatorIndexes_(operatorIndexes), index_(index) {}

    // Walks the formula from the outside in and only records constants; the range changes when the
    // walk reaches the index or a constant. For (i + 1) * 2 - 3 with i = 1..5 it records shift -3,
    // factor 2 and add 1, and the range goes 2..6, 4..12, 1..9.
    bool Apply(CFormula* e) {
        for (;;) {
            if (!e)
                return false;
            int32_t value = 0;
            // Tested before the operators are taken apart, so a formula such as 2 + 3 folds to the
            // single point 5.
            if (e->IsConstant()) {
                if (!IntegerConstant(e, value))
                    return Fail(e);
                index_.SetPoint(value);
                return true;
            }
            if (Isa<CFormulaVariable>(e))
                return ApplyIndex(e);
            CFormulaOperator* op = AsFormulaOperator(e);
            if (!op)
                return Fail(e);
            switch (op->GetCode()) {
            case kOpAdd:
            case kOpSubtract: {
                if (!IntegerConstant(op->GetRight(), value))
                    return Fail(e);
                // One constant per place: before a "*" or "/" it shifts the
                // result, after one the operand.
                int32_t& target = scaled_ ? add_ : shift_;
                // Zero marks a free place. In i + 1 + 2 the 2 takes the place first, and the 1 is
                // then refused.
                if (target != 0)
                    return Fail(e);
                target = op->GetCode() == kOpAdd ? value : Negated(value);
                e = op->GetLeft();
                break;
            }
            case kOpDivide:
                // One multiplication or division is allowed in all, so (i * 2) / 3 is refused.
                if (scaled_ || !IntegerConstant(op->GetRight(), value))
                    return Fail(e);
                if (value == 0) {
                    op->ReportError(kMsgDivideByZero);
                    return false;
                }
                div_ = value;
                scaled_ = true;
                e = op->GetLeft();
                break;
            case kOpMultiply: {
                // Unlike a sum, a product may have its constant on either side; the walk goes on
                // with the other operand.
                const bool rightConstant = op->GetRight() && op->GetRight()->IsConstant();
                CFormula* factor = rightConstant ? op->GetRight() : op->GetLeft();
                if (scaled_ || !IntegerConstant(factor, value))
                    return Fail(e);
                mult_ = value;
                scaled_ = true;
                e = rightConstant ? op->GetLeft() : op->GetRight();
                break;
            }
            // Only the right side matters here, because the condition itself names the index it
            // constrains.
            case kOpEqual: e = op->GetRight(); break;
            default: return Fail(e);
            }
        }
    }

private:
    bool ApplyIndex(CFormula* e) {
        CIndexObject* named = NamedIndex(e);
        // FindByName needs a list it may modify, hence the local copy.
        IndexList list = operatorIndexes_;
        auto it = named ? FindByName(list, *named) : list.end();
        if (it == list.end())
            return Fail(e);
        // The steps must run in the order of the formula. For (i + 1) * 2 with i = 1..5 this gives
        // 4..12; scaling before adding would give 3..11. A factor of -1 turns 1..5 into -1..-5,
        // which the swap below makes -5..-1.
        index_.SetRangeFrom(**it);
        index_.Shift(add_);
        index_.Scale(mult_);
        index_.Divide(div_);
        index_.Shift(shift_);
        // A negative factor or divisor turns the range around.
        if (index_.GetLower() > index_.GetUpper())
            index_.SetValues(index_.GetUpper(), index_.GetLower());
        return true;
    }

    // Returns false so that callers can report and leave in one statement. The formula must not be
    // null.
    static bool Fail(CFormula* e) {
        e->ReportError(kMsgIllegalIndexCondition);
        return false;
    }

    const IndexList& operatorIndexes_;
    CIndexObject& index_;
    int32_t shift_ = 0;
    int32_t add_ = 0;
    int32_t mult_ = 1;
    int32_t div_ = 1;
    // Set once a factor or divisor has been seen; from then on a constant goes to add_ instead of
    // shift_.
    bool scaled_ = false;
};

// A condition on an enclosing iteration's counter reads the current step
// (t) or the previous one (t - 1).
bool CounterStep(CFormula* formula, int& stepBack) {
    // Leaves stepBack alone for the current step, so an earlier t - 1 in the same formula is not
    // lost. The caller must set it to 0 first. Forms such as t - 2 or t + 1 are reported.
    if (AsFormulaVariable(formula)) {
        return true;
    }
    CFormulaOperator* op = AsFormulaOperator(formula);
    int32_t value = 0;
    if (op && op->GetCode() == kOpSubtract && AsFormulaVariable(op->GetLeft()) &&
        IntegerConstant(op->GetRight(), value) && value == 1) {
        stepBack = 1;
        return true;
    }
    formula->ReportError(kMsgIllegalIndexCondition);
    return false;
}

}  // namespace

// Finds the points of the variable that the operator touches. Each index condition reshapes one
// dimension, the remaining ones are matched by name between operator and variable, and a variable
// dimension left over is an error. With i = 1..10 and j in both domains, the condition i = i - 1
// gives i = 0..9 and j unchanged. True with a null result means that the variable has no domain
// and no condition shaped one.
bool CFormulaVariable::FindConditionDomain(CDomainObject* operatorDomain, CFormulaVariable* formula,
                                           CDomainObject*& result, int& stepBack) {
    result = nullptr;
    stepBack = 0;
    CVariableObject* variable = DynCast<CVariableObject>(formula->GetDeclaration());
    if (!variable)
        return false;
    CDomainObject* variableDomain = variable->GetDomain();
    IndexList operatorIndexes = IndexesOf(operatorDomain);
    IndexList variableIndexes = IndexesOf(variableDomain);
    // The working list shrinks as conditions are handled, but a later formula may still name an
    // index already taken, as j = i does after a condition on i.
    const IndexList allOperatorIndexes = operatorIndexes;
    // New domains and indexes go into the scope of the variable, not that of the operator.
    CScopeObject* scope = ScopeOf(variableDomain ? static_cast<CVelixNamedObject*>(variableDomain) : variable);
    const CVelixObject* place = operatorDomain ? static_cast<const CVelixObject*>(operatorDomain) : formula;
    const CDomainObject* namedAfter = operatorDomain ? operatorDomain : variableDomain;
    const std::string baseName = namedAfter ? namedAfter->GetDisplayName() : std::string();

    ChildIterator it;
    for (CIndexCondition* condition = formula->FirstIndexCondition(it); condition;
         condition = formula->NextIndexCondition(it)) {
        CVelixNamedObject* constrained = condition->GetIndex();
        if (!constrained)
            return false;
        // The operator's dimensions are searched before the variable's. An index in neither list
        // is taken for the counter of an enclosing iteration, which changes stepBack but adds no
        // dimension.
        IndexList* from = &operatorIndexes;
        auto found = FindByName(operatorIndexes, *constrained);
        if (found == operatorIndexes.end()) {
            from = &variableIndexes;
            found = FindByName(variableIndexes, *constrained);
        }
        if (found == from->end()) {
            if (!CounterStep(condition->GetFormula(), stepBack))
                return false;
            continue;
        }
        CIndexObject* x = *found;
        CIndexObject* n = NewIndexCopy(scope, *x);
        ConditionShape shape(allOperatorIndexes, *n);
        if (!shape.Apply(condition->GetFormula()))
            return false;
        if (!result)
            result = NewDerivedDomain(scope, place, std::string());
        result->AddRange(n);
        from->erase(found);
        // The same dimension must leave the variable's list as well, or it would later be added
        // again or reported as unconstrained.
        if (from == &operatorIndexes)
            RemoveByName(variableIndexes, *x);
    }

    if (result) {
        result->SetName(baseName + " + Index Conditions");
    } else if (!variableDomain) {
        // A variable without a domain and without a shaping condition needs no domain: success
        // with a null result.
        return true;
    } else if (operatorIndexes.size() == variableIndexes.size()) {
        // Equal counts let the operator's domain be used itself. This is provisional: the loop
        // below still compares the names, and a mismatch ends in false.
        result = operatorDomain;
    } else {
        result =
            NewDerivedDomain(scope, operatorDomain ? static_cast<const CVelixObject*>(operatorDomain) : variableDomain,
                             baseName + " Reduced");
    }
    // The dimensions the operator and the variable share.
    for (CIndexObject* x : operatorIndexes) {
        if (variableIndexes.empty())
            break;
        // The name is removed in either case, but the operator's own domain already has the
        // dimension and must not be extended.
        if (RemoveByName(variableIndexes, *x) && result != operatorDomain)
            result->AddRange(x);
    }
    // Reports each dimension that is left before failing, so one call names them all.
    for (const CIndexObject* y : variableIndexes)
        formula->ReportError(kMsgUnconstrainedIndex, {y->GetName(), formula->GetName()});
    if (!variableIndexes.empty())
        return false;
    if (result) {
        const IndexList indexes = IndexesOf(result);
        result->SetRunTimeSize(
            std::any_of(indexes.begin(), indexes.end(), [](const CIndexObject* x) { return x->IsRunTimeSize(); }));
    }
    return true;
}

CDomainObject* CFormulaVariable::GetConditionDomain(CDomainObject* operatorDomain, CFormulaVariable* formula,
                                                    int& stepBack) {
    CDomainObject* result = nullptr;
    // The result may already be set when the search fails, so the return value decides. A null
    // from here can mean failure or a variable without a domain.
    return FindConditionDomain(operatorDomain, formula, result, stepBack) ? result : nullptr;
}
