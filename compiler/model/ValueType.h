#pragma once
// The two numberings of types: the model's value types and the code
// generators' type codes, with the one mapping each way between them.
#include <cstdint>

// Value types: the tags of a compile-time value and the types of variables.
enum ValueType {
    kTypeNone = 0,
    kTypeReal = 1,
    kTypeInteger = 2,
    kTypeDouble = 3,
    kTypeLogical = 4,
};

// The generators' type numbering, which adds the types of the generated
// program's own locals to the value types.
enum TypeCode : int32_t {
    kTypeCodeNone = 0,  // a type not known: written as an unsupported type
    kTypeCodeReal = 1,
    kTypeCodeInteger = 2,
    kTypeCodeDouble = 3,
    kTypeCodeLogical = 4,
    kTypeCodeCharacter = 5,
    kTypeCodeVoid = 6,
    kTypeCodeFile = 7,
    kTypeCodeMPIStatus = 8,
    kTypeCodeMPIRequest = 9,
    kTypeCodeMPIComm = 10,
};

// The type code of a value type; no value type gives kTypeCodeNone.
TypeCode TypeCodeOf(ValueType type);
// The value type of a type code; the generators' own types have none.
ValueType ValueTypeOf(TypeCode type);
