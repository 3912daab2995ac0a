/*
 * Maps the numbers of language constructs to printable names and sorts them into groups: scopes,
 * parts and formula nodes. The group tests build on each other, so that a kind added to an inner
 * group joins the outer one as well.
 */
#include "model/ObjectKind.h"

// The name cannot be turned back into a kind, since several kinds share one: 4 and 5 both give
// DOMAIN, and 10, 11 and 40 all give VARIABLE.
const char* GetObjectKindName(int kind) {
    // The number may be any int, so it is checked before the cast. The test names the first and
    // last kinds and must follow when a kind is added at either end.
    if (kind < kKindProgram || kind > kKindLRFunction)
        return nullptr;
    // Every kind is listed, even those without a name, and there is no default, so that a compiler
    // that warns about unhandled enum values can point to a kind left out here.
    switch (static_cast<ObjectKind>(kind)) {
    case kKindProgram: return "PROGRAM";
    case kKindMainPart: return "MAIN PART";
    case kKindPart: return "PART";
    case kKindFunction: return "FUNCTION";
    case kKindDomain: return "DOMAIN";
    case kKindDomainRef: return "DOMAIN";
    case kKindDomainRange: return "DOMAIN RANGE";
    case kKindIndex: return "INDEX";
    case kKindIndexRef: return "INDEX";
    case kKindIndexSequence: return "INDEX SEQUENCE";
    case kKindVariable: return "VARIABLE";
    case kKindVariableRef: return "VARIABLE";
    case kKindActualParameter: return "ACTUAL PARAMETER";
    case kKindDomainParameter: return "DOMAIN PARAMETER";
    case kKindConstant: return "CONSTANT";
    case kKindInput: return "INPUT";
    case kKindOutput: return "OUTPUT";
    case kKindAttributeFormat: return "ATTRIBUTE_FORMAT";
    case kKindAttributeSTR: return "ATTRIBUTE STR";
    case kKindAttributeTAB: return "ATTRIBUTE TAB";
    case kKindAttributeGAP: return "ATTRIBUTE GAP";
    case kKindAttributeString: return "ATTRIBUTE STRING";
    case kKindAttributeORDER: return "ATTRIBUTE ORDER";
    case kKindExternalPart: return "EXTERNAL PART";
    case kKindExternalFunction: return "EXTERNAL FUNCTION";
    case kKindDistributionIndex: return "DISTRIBUTION INDEX";
    case kKindIntegerConstant: return "INTEGER CONSTANT";
    case kKindRealConstant: return "REAL CONSTANT";
    case kKindDoubleConstant: return "DOUBLE CONSTANT";
    case kKindStringConstant: return "STRING CONSTANT";
    case kKindOperatorAssume: return "OPERATOR ASSUME";
    case kKindOperatorCompute: return "OPERATOR COMPUTE";
    case kKindIteration: return "ITERATION";
    case kKindIterationIndex: return "ITERATION INDEX";
    case kKindIterationVariable: return "ITERATION VARIABLE";
    case kKindExitCondition: return "ITERATION EXIT CONDITION";
    case kKindBoundary: return "BOUNDARY";
    case kKindInitial: return "INITIAL";
    case kKindSequentialBlock: return nullptr;
    case kKindParallelBlock: return nullptr;
    case kKindFormulaVariable: return "VARIABLE";
    case kKindFormulaOperator: return "FORMULA";
    case kKindFormulaValue: return "VALUE";
    case kKindFormulaFunction: return "FUNCTION";
    case kKindReductionFunction: return "REDUCTION FUNCTION";
    case kKindArithmeticFunction: return "ARITHMETIC FUNCTION";
    case kKindLRFunction: return nullptr;
    }
    // Needed because the switch has no default; kinds 0 to 46 all return above.
    return nullptr;
}

bool IsScopeKind(ObjectKind kind) { return kind == kKindProgram || IsExecScopeKind(kind); }

// The scopes are scattered over the numbering (1 to 3, 32 and 36 to 39), so they are listed rather
// than compared as a range. A new kind counts as no scope until it is added here.
bool IsExecScopeKind(ObjectKind kind) {
    switch (kind) {
    case kKindMainPart:
    case kKindPart:
    case kKindFunction:
    case kKindIteration:
    case kKindBoundary:
    case kKindInitial:
    case kKindSequentialBlock:
    case kKindParallelBlock: return true;
    default: return false;
    }
}

// Narrower than IsExecScopeKind: iterations, boundaries and blocks run items too but are no parts.
bool IsPartKind(ObjectKind kind) { return kind == kKindMainPart || kind == kKindPart || kind == kKindFunction; }

// Holds for 40 to 46; the last four come from IsFormulaFunctionKind.
bool IsFormulaKind(ObjectKind kind) {
    return kind == kKindFormulaVariable || kind == kKindFormulaOperator || kind == kKindFormulaValue ||
           IsFormulaFunctionKind(kind);
}

bool IsFormulaFunctionKind(ObjectKind kind) {
    return kind == kKindFormulaFunction || kind == kKindReductionFunction || kind == kKindArithmeticFunction ||
           kind == kKindLRFunction;
}
