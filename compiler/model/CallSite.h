#pragma once
// One call of a part or function made inside a part, and the comparison of
// the calls of one callee.
#include <cstddef>
#include <vector>

#include "basic/TargetLanguage.h"
#include "model/VelixObject.h"

class CActualParameter;
class COperatorCompute;
class CFormulaFunction;

struct CallSite {
    // Exactly one of the two is set.
    COperatorCompute* compute = nullptr;
    CFormulaFunction* function = nullptr;
    // The operator in which the call stands.
    CVelixObject* operatorObject = nullptr;
    bool compared = false;

    // The callee object: the COMPUTE, else the function node. Its children
    // are the call's arguments.
    CVelixObject* GetObject() const;
    const char* GetName() const;
    const IdentifierRef& GetIdentifierRef() const;
    // The function's result type; no value for a COMPUTE.
    TypeCode GetType() const;
    // A built-in arithmetic function, except amax1, amin1, dmax1 and dmin1
    // when the target (-t) writes C, where they become calls of their own.
    bool IsArithmeticFunction(TargetLanguage target) const;

    // The arguments in order.
    CActualParameter* FirstArgument(CVelixObject::ChildIterator& it) const;
    CActualParameter* NextArgument(CVelixObject::ChildIterator& it) const;
    int CountArguments() const;
    // The arguments before the first RESULT argument.
    int CountLeadingInArguments() const;

    // Warns where this call and the other disagree in the number, kind, type
    // or domain of their arguments; always true.
    bool CompareWith(const CallSite& other) const;
};

// The calls grouped by the callee's name: each group the indexes of its calls
// in order, the groups in the order of their first calls; a call without a
// name is a group of its own.
std::vector<std::vector<size_t>> CallsByCallee(const std::vector<CallSite>& calls);
