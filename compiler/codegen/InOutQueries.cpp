/*
 * Answers the emitters' questions about an input or output operator by following its references to
 * the domain and variable objects. The queries that go through a reference check each step, so an
 * unresolved one yields false, an empty name or 0.
 */
#include "codegen/InOutQueries.h"

#include <algorithm>

#include "model/DomainObject.h"
#include "model/InOutAttributes.h"
#include "model/OperatorObject.h"
#include "model/VariableObject.h"

namespace inout {

const CInOutAttributeFormat* FormatAttribute(const COperatorInput* op) { return op->GetFormatAttribute(); }

int ValuesPerLine(const COperatorInput* op) { return op->GetValuesPerLine(); }

bool IsOnDomain(const COperatorInput* op) { return op->GetDomainRef() != nullptr; }

// False covers three cases: no ON domain, a reference without a domain object, and a domain
// without a parent.
bool HasParentDomain(const COperatorInput* op) {
    const CDomainRef* reference = op->GetDomainRef();
    const CDomainObject* domain = reference ? reference->GetDomain() : nullptr;
    return domain && domain->GetParent();
}

std::string SourceVariableName(const COperatorInput* op) {
    const CVariableRef* reference = op->GetVariableRef();
    const char* name = reference ? reference->GetName() : nullptr;
    // A null name must not reach the std::string constructor.
    return name ? name : "";
}

int VariableType(const COperatorInput* op) {
    const CVariableRef* reference = op->GetVariableRef();
    const CVariableObject* variable = reference ? reference->GetVariable() : nullptr;
    return variable ? variable->GetType() : 0;
}

}  // namespace inout
