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
    explicit CExternalFunction(CVelixObject* owner) : CExternalPart(owner, true) {}

    // 0 when the declaration wrote none, else 1 REAL, 2 INTEGER, 3 DOUBLE.
    int GetResultType() const { return resultType_; }
    void SetResultType(int type) { resultType_ = type; }

private:
    int resultType_ = kTypeNone;
};
