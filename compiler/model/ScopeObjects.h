#pragma once
// Scopes: the program, parts, functions, iterations and blocks.
#include "model/VelixObject.h"

class CScopeObject : public CVelixObject {
public:
    explicit CScopeObject(int kind) : CVelixObject(kind) {}

    // Which object every name denotes, repeated and undefined names.
    virtual bool CheckDeclarations() { return true; }
    // Calculation check and execution plans.
    virtual bool Analyse() { return true; }
};

class CProgramObject : public CScopeObject {
public:
    CProgramObject() : CScopeObject(0) {}
};
