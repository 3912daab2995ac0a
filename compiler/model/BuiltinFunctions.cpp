#include "model/BuiltinFunctions.h"

#include <strings.h>

#include <string>

namespace {

const char* const kReductionNames[] = {"SUM", "MULT", "MIN", "MAX"};

struct ArithmeticFunction {
    const char* name;
    int resultType;
};

const ArithmeticFunction kArithmeticFunctions[] = {
    {"sqrt", 1},   {"abs", 1},    {"exp", 1},    {"alog", 1},  {"alog10", 1}, {"sin", 1},    {"cos", 1},
    {"tan", 1},    {"asin", 1},   {"atan", 1},   {"sign", 1},  {"dsqrt", 3},  {"dabs", 3},   {"dexp", 3},
    {"dlog", 3},   {"dlog10", 3}, {"dsin", 3},   {"dcos", 3},  {"dtan", 3},   {"dasin", 3},  {"datan", 3},
    {"dsign", 3},  {"entier", 2}, {"amax1", 1},  {"amin1", 1}, {"dmax1", 3},  {"dmin1", 3},  {"fmod", 3},
    {"fmodf", 1},
};

const char* const kLRNames[] = {"LEFT", "RIGHT"};

bool SameNameIgnoringCase(std::string_view name, const char* tableName) {
    return name.size() == std::char_traits<char>::length(tableName) &&
           strncasecmp(name.data(), tableName, name.size()) == 0;
}

}  // namespace

static_assert(sizeof(kReductionNames) / sizeof(kReductionNames[0]) == kReductionNotFound);
static_assert(sizeof(kArithmeticFunctions) / sizeof(kArithmeticFunctions[0]) == kArithmeticNotFound);
static_assert(sizeof(kLRNames) / sizeof(kLRNames[0]) == kLRNotFound);

int FindReductionFunction(std::string_view name) {
    for (int id = 0; id < kReductionNotFound; ++id)
        if (SameNameIgnoringCase(name, kReductionNames[id]))
            return id;
    return kReductionNotFound;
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

const char* GetReductionName(int id) { return id >= 0 && id < kReductionNotFound ? kReductionNames[id] : nullptr; }

const char* GetArithmeticName(int id) {
    return id >= 0 && id < kArithmeticNotFound ? kArithmeticFunctions[id].name : nullptr;
}

const char* GetLRName(int id) { return id >= 0 && id < kLRNotFound ? kLRNames[id] : nullptr; }

int GetArithmeticResultType(int id) {
    return id >= 0 && id < kArithmeticNotFound ? kArithmeticFunctions[id].resultType : 0;
}
