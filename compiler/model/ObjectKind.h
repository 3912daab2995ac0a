#pragma once
// The numbering of language constructs and the state of their determination.
#include "model/ValueType.h"

enum ObjectKind {
    kKindProgram = 0,
    kKindMainPart = 1,
    kKindPart = 2,
    kKindFunction = 3,
    kKindDomain = 4,
    kKindDomainRef = 5,
    kKindDomainRange = 6,
    kKindIndex = 7,
    kKindIndexRef = 8,
    kKindIndexSequence = 9,
    kKindVariable = 10,
    kKindVariableRef = 11,
    kKindActualParameter = 12,
    kKindDomainParameter = 13,
    kKindConstant = 14,
    kKindInput = 15,
    kKindOutput = 16,
    kKindAttributeFormat = 17,
    kKindAttributeSTR = 18,
    kKindAttributeTAB = 19,
    kKindAttributeGAP = 20,
    kKindAttributeString = 21,
    kKindAttributeORDER = 22,
    kKindExternalPart = 23,
    kKindExternalFunction = 24,
    kKindDistributionIndex = 25,
    kKindIntegerConstant = 26,
    kKindRealConstant = 27,
    kKindDoubleConstant = 28,
    kKindStringConstant = 29,
    kKindOperatorAssume = 30,
    kKindOperatorCompute = 31,
    kKindIteration = 32,
    kKindIterationIndex = 33,
    kKindIterationVariable = 34,
    kKindExitCondition = 35,
    kKindBoundary = 36,
    kKindInitial = 37,
    kKindSequentialBlock = 38,
    kKindParallelBlock = 39,
    kKindFormulaVariable = 40,
    kKindFormulaOperator = 41,
    kKindFormulaValue = 42,
    kKindFormulaFunction = 43,
    kKindReductionFunction = 44,
    kKindArithmeticFunction = 45,
    kKindLRFunction = 46,
};

// The printable name of a kind, used in messages; null for a kind without one
// (38, 39, 46 and numbers outside the table).
const char* GetObjectKindName(int kind);

// Kinds of the objects that own an identifier map.
bool IsScopeKind(ObjectKind kind);
// The scopes with executable items: every scope but the program.
bool IsExecScopeKind(ObjectKind kind);
// MAIN PART, PART or FUNCTION.
bool IsPartKind(ObjectKind kind);
// The nodes of a formula.
bool IsFormulaKind(ObjectKind kind);
// The calls among the formula nodes: FUNCTION and the built-in families.
bool IsFormulaFunctionKind(ObjectKind kind);

enum DetermineState {
    kDetermineNotStarted = 0,
    kDetermineInProgress = 1,
    kDetermineDone = 2,
    kDetermineFailed = 3,
};

// How a variable takes part in its part's parameter list.
enum ParameterKind {
    kParamLocal = 0,
    kParamIn = 1,
    kParamResult = 2,
};
