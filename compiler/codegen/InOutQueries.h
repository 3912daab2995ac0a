#pragma once
// What the input/output emitters read from an INPUT or OUTPUT operator.
#include <string>

class CInOutAttributeFormat;
class COperatorInput;

namespace inout {

// The operator's first format attribute, or null.
const CInOutAttributeFormat* FormatAttribute(const COperatorInput* op);
// Values written per line: 80 divided by the format width when the width is
// at least 1 (but at least one value), else 4.
int ValuesPerLine(const COperatorInput* op);
// Whether the operator has an ON domain (an array operator).
bool IsOnDomain(const COperatorInput* op);
// Whether its ON domain has a parent domain (a conditional domain, whose
// loops the output program writes around the statement).
bool HasParentDomain(const COperatorInput* op);
// The variable's name as written in the source.
std::string SourceVariableName(const COperatorInput* op);
// The variable's type (the model's numbering), 0 while unresolved.
int VariableType(const COperatorInput* op);

}  // namespace inout
