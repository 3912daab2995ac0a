/*
 * Answers what the compiler asks about built-in functions: the id behind a name, the types,
 * spellings and argument counts of a call, and what the call gives for constant arguments. A
 * lookup turns a name into an id, which is the position in its table, and the other functions take
 * that id. For an arithmetic function the row gives a result type and a family, and the family
 * leads to the spelling, the arity and the computation. The tables are constant, so the order of
 * calls does not matter.
 */
#include "model/BuiltinFunctions.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

const char* const kReductionNames[] = {"SUM", "MULT", "MIN", "MAX"};

// Functions of one family compute the same thing; the table's name only
// fixes the least precision of the result.
enum ArithmeticFamily {
    // The value is the index into kFamilySpellings, so both lists keep one order.
    kFamilySqrt,
    kFamilyAbs,
    kFamilyExp,
    kFamilyLog,
    kFamilyLog10,
    kFamilySin,
    kFamilyCos,
    kFamilyTan,
    kFamilyAsin,
    kFamilyAtan,
    kFamilySign,
    kFamilyEntier,
    kFamilyMax,
    kFamilyMin,
    kFamilyMod,
};

struct ArithmeticFunction {
    const char* name;
    ValueType resultType;
    ArithmeticFamily family;
};

// A row's position is its id: sqrt is 0, entier 22, fmodf 28. CallSite.cpp knows amax1 to dmin1 as
// ids 23 to 26, so a row put in before them must move its constants too.
const ArithmeticFunction kArithmeticFunctions[] = {
    {"sqrt", kTypeReal, kFamilySqrt},      {"abs", kTypeReal, kFamilyAbs},          {"exp", kTypeReal, kFamilyExp},
    {"alog", kTypeReal, kFamilyLog},       {"alog10", kTypeReal, kFamilyLog10},     {"sin", kTypeReal, kFamilySin},
    {"cos", kTypeReal, kFamilyCos},        {"tan", kTypeReal, kFamilyTan},          {"asin", kTypeReal, kFamilyAsin},
    {"atan", kTypeReal, kFamilyAtan},      {"sign", kTypeReal, kFamilySign},        {"dsqrt", kTypeDouble, kFamilySqrt},
    {"dabs", kTypeDouble, kFamilyAbs},     {"dexp", kTypeDouble, kFamilyExp},       {"dlog", kTypeDouble, kFamilyLog},
    {"dlog10", kTypeDouble, kFamilyLog10}, {"dsin", kTypeDouble, kFamilySin},       {"dcos", kTypeDouble, kFamilyCos},
    {"dtan", kTypeDouble, kFamilyTan},     {"dasin", kTypeDouble, kFamilyAsin},     {"datan", kTypeDouble, kFamilyAtan},
    {"dsign", kTypeDouble, kFamilySign},   {"entier", kTypeInteger, kFamilyEntier}, {"amax1", kTypeReal, kFamilyMax},
    {"amin1", kTypeReal, kFamilyMin},      {"dmax1", kTypeDouble, kFamilyMax},      {"dmin1", kTypeDouble, kFamilyMin},
    {"fmod", kTypeDouble, kFamilyMod},     {"fmodf", kTypeReal, kFamilyMod},
};

// Per family: the C function of a REAL and of a DOUBLE result, and the
// generic Fortran name, which takes every precision.
struct FamilySpelling {
    const char* realC;
    const char* doubleC;
    const char* fortran;
};

// ENTIER has the same C text in both columns because its result is INTEGER whatever the argument;
// the cast is part of the name and applies to the value floor returns.
const FamilySpelling kFamilySpellings[] = {
    {"sqrtf", "sqrt", "SQRT"},
    {"fabsf", "fabs", "ABS"},
    {"expf", "exp", "EXP"},
    {"logf", "log", "LOG"},
    {"log10f", "log10", "LOG10"},
    {"sinf", "sin", "SIN"},
    {"cosf", "cos", "COS"},
    {"tanf", "tan", "TAN"},
    {"asinf", "asin", "ASIN"},
    {"atanf", "atan", "ATAN"},
    {"copysignf", "copysign", "SIGN"},
    {"(int)floor", "(int)floor", "FLOOR"},
    {"fmaxf", "fmax", "MAX"},
    {"fminf", "fmin", "MIN"},
    {"fmodf", "fmod", "MOD"},
};

bool IsArithmeticId(int id) { return id >= 0 && id < kArithmeticNotFound; }

const char* const kLRNames[] = {"LEFT", "RIGHT"};

// The function of a family applied in the precision T.
template <typename T>
T ApplyFamily(ArithmeticFamily family, const std::vector<T>& x) {
    // The caller must have checked the count: x[1] is read for SIGN and MOD, and MAX and MIN
    // dereference the iterator found, which needs a list that is not empty.
    switch (family) {
    case kFamilySqrt: return std::sqrt(x[0]);
    case kFamilyAbs: return std::fabs(x[0]);
    case kFamilyExp: return std::exp(x[0]);
    case kFamilyLog: return std::log(x[0]);
    case kFamilyLog10: return std::log10(x[0]);
    case kFamilySin: return std::sin(x[0]);
    case kFamilyCos: return std::cos(x[0]);
    case kFamilyTan: return std::tan(x[0]);
    case kFamilyAsin: return std::asin(x[0]);
    case kFamilyAtan: return std::atan(x[0]);
    // The size of the first with the sign of the second: 3 and -2 give -3.
    case kFamilySign: return std::copysign(x[0], x[1]);
    // Rounds towards minus infinity, so -2.5 gives -3; the result is still in T and can be beyond
    // an INTEGER, which the caller checks.
    case kFamilyEntier: return std::floor(x[0]);
    case kFamilyMax: return *std::max_element(x.begin(), x.end());
    case kFamilyMin: return *std::min_element(x.begin(), x.end());
    case kFamilyMod: return std::fmod(x[0], x[1]);
    }
    return x[0];
}

bool SameNameIgnoringCase(std::string_view name, const char* tableName) {
    // The lengths are compared first because name need not end in a null character, and because
    // four characters alone would let alog match alog10.
    return name.size() == std::char_traits<char>::length(tableName) &&
           strncasecmp(name.data(), tableName, name.size()) == 0;
}

}  // namespace

static_assert(sizeof(kReductionNames) / sizeof(kReductionNames[0]) == kReductionMax + 1);
static_assert(sizeof(kArithmeticFunctions) / sizeof(kArithmeticFunctions[0]) == kArithmeticNotFound);
// kFamilyMod has to stay the last family: its value 14 stands for 15 spellings.
static_assert(sizeof(kFamilySpellings) / sizeof(kFamilySpellings[0]) == kFamilyMod + 1);
static_assert(sizeof(kLRNames) / sizeof(kLRNames[0]) == kLRNotFound);

std::optional<ReductionId> FindReductionFunction(std::string_view name) {
    for (int id = kReductionSum; id <= kReductionMax; ++id)
        if (SameNameIgnoringCase(name, kReductionNames[id]))
            return static_cast<ReductionId>(id);
    return std::nullopt;
}

int FindArithmeticFunction(std::string_view name) {
    for (int id = 0; id < kArithmeticNotFound; ++id)
        if (SameNameIgnoringCase(name, kArithmeticFunctions[id].name))
            return id;
    return kArithmeticNotFound;
}

int FindLRFunction(std::string_view name) {
    for (int id = 0; id < kLRNotFound; ++id)
        if (SameNameIgnoringCase(name, kLRNames[id]))
            return id;
    return kLRNotFound;
}

const char* GetReductionName(ReductionId id) { return kReductionNames[id]; }

const char* GetArithmeticName(int id) {
    return id >= 0 && id < kArithmeticNotFound ? kArithmeticFunctions[id].name : nullptr;
}

const char* GetLRName(int id) { return id >= 0 && id < kLRNotFound ? kLRNames[id] : nullptr; }

ValueType GetArithmeticResultType(int id) {
    return IsArithmeticId(id) ? kArithmeticFunctions[id].resultType : kTypeNone;
}

ValueType GetArithmeticResultType(int id, const std::vector<ValueType>& argumentTypes) {
    if (!IsArithmeticId(id))
        return kTypeNone;
    const ArithmeticFunction& function = kArithmeticFunctions[id];
    // Comes before the test for DOUBLE, so ENTIER of a DOUBLE is still INTEGER.
    if (function.family == kFamilyEntier)
        return kTypeInteger;
    const bool anyDouble = std::find(argumentTypes.begin(), argumentTypes.end(), kTypeDouble) != argumentTypes.end();
    if (anyDouble || function.resultType == kTypeDouble)
        return kTypeDouble;
    // The absolute value of an INTEGER stays INTEGER, as in both languages.
    const bool allInteger = !argumentTypes.empty() && std::all_of(argumentTypes.begin(), argumentTypes.end(),
                                                                  [](ValueType type) { return type == kTypeInteger; });
    if (function.family == kFamilyAbs && allInteger)
        return kTypeInteger;
    return kTypeReal;
}

ValueType GetArithmeticArgumentType(int id, const std::vector<ValueType>& argumentTypes) {
    const ValueType result = GetArithmeticResultType(id, argumentTypes);
    // ENTIER is the one family whose arguments differ in type from its result: converting -2.7 to
    // INTEGER first would give -2, not the -3 that floor gives.
    if (IsArithmeticId(id) && kArithmeticFunctions[id].family == kFamilyEntier)
        return std::find(argumentTypes.begin(), argumentTypes.end(), kTypeDouble) != argumentTypes.end() ? kTypeDouble
                                                                                                         : kTypeReal;
    return result;
}

const char* GetArithmeticCName(int id, ValueType resultType) {
    if (!IsArithmeticId(id))
        return nullptr;
    const ArithmeticFamily family = kArithmeticFunctions[id].family;
    if (family == kFamilyAbs && resultType == kTypeInteger)
        return "abs";
    // ABS of INTEGER has left already; a result type other than DOUBLE takes the REAL column, so
    // ENTIER's INTEGER does as well.
    const FamilySpelling& spelling = kFamilySpellings[family];
    return resultType == kTypeDouble ? spelling.doubleC : spelling.realC;
}

const char* GetArithmeticFortranName(int id) {
    return IsArithmeticId(id) ? kFamilySpellings[kArithmeticFunctions[id].family].fortran : nullptr;
}

bool IsPairwiseArithmetic(int id) {
    return IsArithmeticId(id) &&
           (kArithmeticFunctions[id].family == kFamilyMax || kArithmeticFunctions[id].family == kFamilyMin);
}

void GetArithmeticArity(int id, int& least, int& most) {
    least = most = 1;
    if (!IsArithmeticId(id))
        return;
    switch (kArithmeticFunctions[id].family) {
    case kFamilyMax:
    case kFamilyMin:
        least = 2;
        // A marker of -1, not a count: a caller has to test for it before comparing a number with
        // most.
        most = kUnboundedArguments;
        return;
    case kFamilySign:
    case kFamilyMod: least = most = 2; return;
    case kFamilySqrt:
    case kFamilyAbs:
    case kFamilyExp:
    case kFamilyLog:
    case kFamilyLog10:
    case kFamilySin:
    case kFamilyCos:
    case kFamilyTan:
    case kFamilyAsin:
    case kFamilyAtan:
    case kFamilyEntier: return;
    }
}

void GetArithmeticFortranNames(std::vector<std::string>& names) {
    for (const FamilySpelling& spelling : kFamilySpellings)
        names.push_back(spelling.fortran);
}

ConstantCallOutcome EvaluateConstantCall(int id, ValueType argumentType, ValueType resultType,
                                         const std::vector<double>& arguments) {
    int least = 1;
    int most = 1;
    GetArithmeticArity(id, least, most);
    // Nothing is computed for an unknown id or too few arguments, and kValue then only means that
    // no trouble was found; the test also guards the read of arguments[1] below.
    if (!IsArithmeticId(id) || static_cast<int>(arguments.size()) < least)
        return ConstantCallOutcome::kValue;
    const ArithmeticFamily family = kArithmeticFunctions[id].family;
    // Tested before the call, since fmod by zero gives NaN and would come out as kOutsideDomain.
    if (family == kFamilyMod && arguments[1] == 0)
        return ConstantCallOutcome::kDivideByZero;
    double value = 0;
    if (argumentType == kTypeReal) {
        // REAL is computed in float so that overflow shows as in the program: EXP of 100 is
        // infinite in float, but about 2.7e43 in double.
        const std::vector<float> x(arguments.begin(), arguments.end());
        value = ApplyFamily<float>(family, x);
    } else {
        value = ApplyFamily<double>(family, arguments);
    }
    // A logarithm of 0 is minus infinity: no value either.
    if (std::isnan(value) || ((family == kFamilyLog || family == kFamilyLog10) && std::isinf(value)))
        return ConstantCallOutcome::kOutsideDomain;
    if (std::isinf(value))
        return ConstantCallOutcome::kOverflow;
    // Catches ENTIER of 3e9, and ABS of the INTEGER -2147483648, whose value 2147483648 is one
    // above the largest INTEGER.
    if (resultType == kTypeInteger && (value < INT32_MIN || value > INT32_MAX))
        return ConstantCallOutcome::kOverflow;
    return ConstantCallOutcome::kValue;
}
