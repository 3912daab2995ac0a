#pragma once
// The output-program model: one object per unit, planned operator, iteration
// and block of a source file, built from the execution plans and generated
// through the code generator of the program's generation context. Every
// target family derives its own classes and overrides single operations.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "codegen/IndexBounds.h"
#include "model/ObjectKind.h"

class CIndexObject;
class CUDAFunctionSteps;
class CUDAOperatorSteps;
class CVariableObject;
class CVelixNamedObject;
class CodeGenerator;
class CVelixObject;
class GenerationContext;
class OutPrgFunction;
class OutPrgProgram;
class ProgramFamily;

// The kind every output object carries.
enum OutPrgKind {
    kOutPrgProgram = 0,
    kOutPrgFunction = 1,
    kOutPrgOperator = 2,
    kOutPrgIteration = 3,
    kOutPrgSeqExec = 4,
    kOutPrgParExec = 5,
    kOutPrgCUDAKernel = 6,
};

class OutPrgObject {
public:
    OutPrgObject(OutPrgKind kind, CVelixObject* source) : kind_(kind), source_(source) {}
    virtual ~OutPrgObject();
    OutPrgObject(const OutPrgObject&) = delete;
    OutPrgObject& operator=(const OutPrgObject&) = delete;

    OutPrgKind GetKind() const { return kind_; }
    CVelixObject* GetSource() const { return source_; }
    OutPrgObject* GetParent() const { return parent_; }
    // An object is placed under its parent once, for good.
    void SetParent(OutPrgObject* parent);
    // The CUDA steps of a function or an operator of a CUDA family, else
    // null. Asked for every kernel and release: a cross-cast to the steps
    // would search the class hierarchy each time.
    virtual CUDAFunctionSteps* AsCUDAFunctionSteps() { return nullptr; }
    virtual CUDAOperatorSteps* AsCUDAOperatorSteps() { return nullptr; }

    // The object's name local to the enclosing function.
    std::string LocalName(const CVelixNamedObject* object);
    virtual void GetLocalName(const CVelixNamedObject* object, std::string& text);
    // The object's program-wide name.
    std::string OutputName(const CVelixNamedObject* object);
    virtual void GetOutputName(const CVelixNamedObject* object, std::string& text);
    // The bounds of the index for a use i+shift, in the generator's language.
    virtual void GetIndexBounds(const CIndexObject* index, IndexBounds& bounds, int32_t shift);

    // The bounds of each index with shift 0, in order.
    BoundsList IndexBoundsList(const std::vector<CIndexObject*>& indexes);
    // The bounds of the variable's domain; empty for a scalar.
    BoundsList VariableBounds(const CVariableObject* variable);

    // The object itself when it is a function, else the first function among
    // its parents.
    OutPrgFunction* FindEnclosingFunction();
    // The program at the root of the object's parents (the object itself for
    // a program), and the family that makes the program's objects.
    OutPrgProgram* FindProgram();
    const ProgramFamily& GetFamily();
    // The generation context of the program, its generator and the
    // generator's formula language; only for objects inside a program.
    GenerationContext& Context();
    CodeGenerator& Generator();
    int Language();

    // Temporary arrays, declared in the enclosing function; runTime: extents
    // known only where the program runs, which the array is allocated for.
    std::string DeclareTempArray(const BoundsList& bounds, TypeCode type, const std::string& base,
                                 bool runTime = false);
    // runTime: extents known only where the program runs (also told by the
    // domain's indexes), which the array is allocated for.
    std::string DeclareDomainTempArray(const class CDomainObject* domain, TypeCode type, const std::string& base,
                                       bool runTime = false);
    void ReleaseTempArray(const std::string& name);
    // Whether the variable is an iteration variable of the iteration whose
    // INITIAL scope holds this object's source (blocks skipped).
    bool IsInitialIterationVariable(const CVariableObject* variable);

private:
    OutPrgKind kind_;
    CVelixObject* source_;
    OutPrgObject* parent_ = nullptr;
    // The function and the program among the parents, once found: every
    // item asks for them, and an item deep in a nest would otherwise climb
    // through every level each time.
    OutPrgFunction* function_ = nullptr;
    OutPrgProgram* program_ = nullptr;
};

// The scope that holds the source object, past sequential and parallel blocks.
const CVelixObject* HoldingScope(const CVelixObject* object);

// Whether the formula reads a variable: a bound whose value only the run
// knows.
bool ReadsVariable(class CFormula* formula);

// Whether the index's extent is known only where the program runs: it is
// marked so, or a bound names a variable (the ranges that conditions cut
// from a domain sized at run time, D / i = 2 .. n, are not marked).
bool IsSizedAtRunTime(const CIndexObject* index);

// What a group of an execution scope holds: an operator, an iteration, a
// block or a kernel, generated in turn.
class OutPrgExecItem {
public:
    virtual ~OutPrgExecItem() = default;
    virtual bool Generate() = 0;
    // The item as an output object.
    virtual OutPrgObject* AsObject() = 0;
};
