#pragma once
// The built-in functions of formulas: reductions, arithmetic functions and the
// LEFT/RIGHT neighbours. Names are compared without regard to case; each
// lookup answers the table's end marker when the name is not in it.
#include <string_view>

constexpr int kReductionNotFound = 4;
constexpr int kArithmeticNotFound = 29;
constexpr int kLRNotFound = 2;

int FindReductionFunction(std::string_view name);
int FindArithmeticFunction(std::string_view name);
int FindLRFunction(std::string_view name);

// The table names, null for an id outside the table.
const char* GetReductionName(int id);
const char* GetArithmeticName(int id);
const char* GetLRName(int id);
// The result type of an arithmetic function: 1 REAL, 2 INTEGER, 3 DOUBLE.
int GetArithmeticResultType(int id);
