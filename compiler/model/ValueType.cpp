/*
 * Maps value types to the generators' type codes and back by switches that name each enumerator,
 * without a default, so a compiler can warn when a new one is left out.
 */
#include "model/ValueType.h"

TypeCode TypeCodeOf(ValueType type) {
    switch (type) {
    case kTypeNone: return kTypeCodeNone;
    case kTypeReal: return kTypeCodeReal;
    case kTypeInteger: return kTypeCodeInteger;
    case kTypeDouble: return kTypeCodeDouble;
    case kTypeLogical: return kTypeCodeLogical;
    }
    // Reached only by a number that is no enumerator.
    return kTypeCodeNone;
}

ValueType ValueTypeOf(TypeCode type) {
    switch (type) {
    case kTypeCodeReal: return kTypeReal;
    case kTypeCodeInteger: return kTypeInteger;
    case kTypeCodeDouble: return kTypeDouble;
    case kTypeCodeLogical: return kTypeLogical;
    case kTypeCodeNone:
    case kTypeCodeCharacter:
    case kTypeCodeVoid:
    case kTypeCodeFile:
    case kTypeCodeMPIStatus:
    case kTypeCodeMPIRequest:
    case kTypeCodeMPIComm: return kTypeNone;
    }
    return kTypeNone;
}
