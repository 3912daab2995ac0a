#pragma once
// EXTERNAL PART and EXTERNAL FUNCTION declarations: routines written outside
// the program, optionally marked CUDA or PLAIN.
#include "model/VelixObject.h"

enum ExecutionMark {
    kMarkNone = 0,
    kMarkCUDA = 1,
    kMarkPlain = 2,
};

class CExternalPart : public CVelixNamedObject {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindExternalPart || kind == kKindExternalFunction; }

    CExternalPart(CVelixObject* owner, bool isFunction)
        : CVelixNamedObject(owner, isFunction ? kKindExternalFunction : kKindExternalPart) {}

    int GetExecutionMark() const { return mark_; }
    void SetCUDA() { mark_ = kMarkCUDA; }
    void SetPlain() { mark_ = kMarkPlain; }
    bool IsCUDA() const { return mark_ == kMarkCUDA; }
    bool IsPlain() const { return mark_ == kMarkPlain; }

private:
    int mark_ = kMarkNone;
};

class CExternalFunction : public CExternalPart {
public:
    static bool HasKind(ObjectKind kind) { return kind == kKindExternalFunction; }

    explicit CExternalFunction(CVelixObject* owner) : CExternalPart(owner, true) {}

    // 0 when the declaration wrote none, else 1 REAL, 2 INTEGER, 3 DOUBLE.
    ValueType GetResultType() const { return resultType_; }
    void SetResultType(ValueType type) { resultType_ = type; }

private:
    ValueType resultType_ = kTypeNone;
};
