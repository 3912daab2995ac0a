#pragma once
// The root of the output-program model.
class CProgramObject;

class OutPrgProgram {
public:
    explicit OutPrgProgram(CProgramObject* program) : program_(program) {}
    virtual ~OutPrgProgram() = default;
    virtual bool Build() { return true; }
    virtual bool Generate() { return true; }

protected:
    CProgramObject* program_;
};

// The model that the target number selects, over the program scope.
OutPrgProgram* CreateOutputProgram(int target, CProgramObject* program);
