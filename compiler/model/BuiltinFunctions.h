#pragma once
// The built-in functions of formulas: reductions, arithmetic functions and the
// LEFT/RIGHT neighbours. Names are compared without regard to case; each
// lookup answers the table's end marker when the name is not in it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ReductionId.h"
#include "model/ValueType.h"

constexpr int kArithmeticNotFound = 29;
constexpr int kLRNotFound = 2;

// The reduction of that name, none for another name.
std::optional<ReductionId> FindReductionFunction(std::string_view name);
int FindArithmeticFunction(std::string_view name);
int FindLRFunction(std::string_view name);

// The table names, null for an id outside the table.
const char* GetReductionName(ReductionId id);
const char* GetArithmeticName(int id);
const char* GetLRName(int id);
// The result type of the table's row: REAL, INTEGER or DOUBLE.
ValueType GetArithmeticResultType(int id);
// The result type of a call with arguments of these types: a DOUBLE
// argument makes it DOUBLE (SQRT of a DOUBLE keeps its digits), the absolute
// value of INTEGERs is INTEGER, ENTIER is INTEGER; otherwise the row's type.
ValueType GetArithmeticResultType(int id, const std::vector<ValueType>& argumentTypes);
// The type every argument is given before the call.
ValueType GetArithmeticArgumentType(int id, const std::vector<ValueType>& argumentTypes);
// The C function for the result type ("sqrtf", "sqrt", "abs", ...).
const char* GetArithmeticCName(int id, ValueType resultType);
// Fortran's generic name, which takes every precision ("SQRT", "MAX", "MOD").
const char* GetArithmeticFortranName(int id);
// Every generic Fortran name the table is written with.
void GetArithmeticFortranNames(std::vector<std::string>& names);
// MAX and MIN: C's functions take two operands, so more are nested.
bool IsPairwiseArithmetic(int id);
// How many arguments a call takes: MAX and MIN two or more, SIGN and MOD
// two, every other function one. No limit is kUnboundedArguments.
constexpr int kUnboundedArguments = -1;
void GetArithmeticArity(int id, int& least, int& most);

// What a call of an arithmetic function gives for arguments known at
// translation time, computed as the program computes it: in the argument
// type (arguments is given in that type), to the result type.
enum class ConstantCallOutcome {
    kValue,
    // MOD of a zero divisor.
    kDivideByZero,
    // No value: SQRT of a negative number, a logarithm of one not above 0,
    // ASIN beyond -1 to 1.
    kOutsideDomain,
    // A value beyond the largest of the result type.
    kOverflow,
};
ConstantCallOutcome EvaluateConstantCall(int id, ValueType argumentType, ValueType resultType,
                                         const std::vector<double>& arguments);
