#pragma once
// One generated unit: a main part, part or function with its header,
// constants, externals, body and end, and the per-unit state the operators
// share (declared names, the open data file, iteration positions).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basic/CompactTables.h"
#include "codegen/Command.h"
#include "codegen/GeneratorTypes.h"
#include "outprog/OutPrgScope.h"
#include "outprog/UnitNames.h"

class CActualParameter;
class CallSite;
class CDomainObject;
class CIteration;
class CPartObject;
class CVariableObject;
class IdentifierEntry;
class OutPrgProgram;

// A variable an operator declares or releases, with the iteration whose loop
// start or end takes the allocation (null: at the operator).
struct VariableAtIteration {
    CVariableObject* variable = nullptr;
    CIteration* iteration = nullptr;
};

class OutPrgFunction : public OutPrgExecScope {
public:
    explicit OutPrgFunction(CPartObject* source);
    ~OutPrgFunction() override;

    CPartObject* GetPart() const;
    OutPrgProgram* GetProgramObject() const;

    void GetLocalName(const CVelixNamedObject* object, std::string& text) override;
    // Until it is set again without them, the two objects answer each
    // other's local names: an iteration writes its body for the even steps
    // so, with the variables and their shadows in each other's place.
    void SetSwappedNames(const std::vector<std::pair<const CVelixNamedObject*, const CVelixNamedObject*>>& pairs);
    // Gives the object of the identifier entry the name, in place of one it had.
    void SetLocalName(const IdentifierEntry* key, const std::string& name);
    void GetOutputName(const CVelixNamedObject* object, std::string& text) override;
    // The whole unit: header, body, end.
    bool Generate() override;
    // The plan's items, then the part's own domain parameters and constants.
    bool Build() override;

    virtual bool GenerateHeader();
    virtual bool GenerateFormalParameters();
    // The dimensions of a formal parameter, in the unit's declaration and
    // its prototype.
    virtual BoundsList FormalParameterBounds(const CVariableObject* variable) { return VariableBounds(variable); }
    virtual std::string FormalParameterName(const CVariableObject* variable);
    // After each formal parameter of the head: the parameters that a family
    // passes with it.
    virtual void GenerateFormalParameterExtras(const CVariableObject* variable, const std::string& name,
                                               const BoundsList& bounds) {}
    // The macro that reaches the elements of a flat array parameter; false
    // when the parameter needs none.
    virtual bool GenerateIndexMacros(const std::string& name, const BoundsList& bounds);
    virtual bool GenerateEnd();
    virtual bool GenerateNamedConstants();
    // Called before every group of every execution scope of the unit.
    virtual bool BeginGroup() { return true; }
    // Called after each item of the unit's own body: a family whose items
    // never insert before the end once they are generated has the commands
    // so far emitted, so that a long unit is not held whole as commands.
    void TopItemGenerated();
    // Whether the items of the unit's own body, once generated, insert nothing
    // before the end of the commands any more and are not looked into by
    // others: the commands are then emitted as the body goes, and an
    // operator's output object lives only while it generates.
    virtual bool ItemsStayClosed() const { return false; }
    // Whether the unit's items, once generated, insert only before the
    // unit's head and at kept places (CodeGenerator::EmitUnitSoFar): the
    // commands are then emitted as the body goes, the items built ahead.
    virtual bool EmitsAsItGoes() const { return false; }
    // How many names the unit gives each of its variables, in the unit and
    // at file level: the name tables of a large unit are sized for them once
    // instead of growing, and placing every name again, as they fill.
    struct NamesPerVariable {
        size_t local = 1;
        size_t global = 0;
    };
    virtual NamesPerVariable NamesOfEachVariable() const { return {}; }
    // Called before loops over the indexes are opened or their elements are
    // written.
    enum LoopIndexesMoment { kLoopsOpening = 0, kElementsWritten = 1 };
    virtual void OnLoopIndexes(const std::vector<CIndexObject*>& indexes, LoopIndexesMoment moment) {}
    // Declares the object's local name as an INTEGER once per unit; false
    // when it was declared already.
    virtual bool DeclareIntegerOnce(const CVelixNamedObject* object);
    virtual bool CloseDataFile();
    virtual bool IsParameter(const CVariableObject* variable);
    // Whether the unit holds the variable, sized at run time, as a flat
    // array: its parameters, which the caller sizes.
    virtual bool HoldsFlatArray(const CVariableObject* variable) { return IsParameter(variable); }
    virtual ParameterKind GetParameterKind(const CVariableObject* variable);
    virtual void WriteProcConfig();
    virtual void WriteSendConfig();
    // The domain's indexes with their ranges, for the configuration block.
    virtual std::string DomainText(const CDomainObject* domain, const CVelixObject* callOperator);
    // What the statements that follow do with the data file; none while
    // they use the standard output.
    enum DataFileMode { kDataFileNone = 0, kDataFileWrite = 1, kDataFileRead = 2 };
    // False when the same file is open already in that mode. An empty name
    // stands for the standard output (unit 0).
    virtual bool OpenDataFile(const std::string& fileName, DataFileMode mode);
    virtual bool GenerateExternals();
    virtual ArrayDescriptor DescribeVariable(const CActualParameter* argument);
    // The formal parameters of a part of the file as its calls must fill
    // them; dimensions of one point are left out, as for arguments.
    std::vector<ArrayDescriptor> DescribeFormalParameters(const CPartObject* part);
    virtual void DescribeCallArguments(const CVelixObject* external, const CallSite& call,
                                       std::vector<ArrayDescriptor>& list);
    // An array of two dimensions or more sized at run time reaches an
    // external as the flat pointer that the unit holds it by (row by row, the
    // last index running fastest); true when the descriptor became so.
    static bool FlattenRunTimeArray(ArrayDescriptor& descriptor);
    // Appends what the unit's declaration takes for one formal parameter.
    virtual void DescribeFormalParameter(const ArrayDescriptor& parameter, std::vector<ArrayDescriptor>& list) {
        list.push_back(parameter);
    }
    // true asks C linkage for an external declaration.
    virtual bool ExternalLinkage(const CVelixObject* external) { return false; }
    // true when kernels may call the external, which is then declared for
    // device code too.
    virtual bool ExternalOnDevice(const CVelixObject* external) { return false; }

    // The configuration-information comment block at the head of the unit.
    void WriteConfigInformation();
    std::string ParameterDescriptor(const CVariableObject* variable);
    std::string CallDescriptor(const CallSite& call);

    // A unit-wide local name: the base, else the base with 1, 2, ... appended.
    std::string MakeUniqueName(const std::string& base);
    // Starts looking the name up for a MakeUniqueName to come.
    void PrefetchName(const std::string& name) { Names().Prefetch(name); }
    // A name no declaration of the source part uses yet; reserved there.
    std::string MakeUniqueSourceName(const std::string& base);
    // That rule with the caller's counter; force skips the plain base.
    std::string ReserveSourceName(const std::string& base, int& counter, bool force);

    void MarkDataFileEnd();
    int32_t GetDataFileUnit() const { return dataFileMode_ != kDataFileNone ? dataFileUnit_ : 0; }
    // C only: the declaration of the unit before the first unit of the file,
    // so that units may call each other in any order.
    void GeneratePrototype();

    void MarkOperatorGenerated(const CVelixObject* op) { generatedOperators_.Insert(op); }
    bool IsOperatorGenerated(const CVelixObject* op) const { return generatedOperators_.Contains(op); }
    std::vector<VariableAtIteration> VariablesToDeclare(const CVelixObject* op);
    // Whether an operator generated so far declared the variable.
    bool IsDeclared(const CVariableObject* variable);
    std::vector<VariableAtIteration> VariablesToRelease(const CVelixObject* op);
    // The unit declares, allocates and releases the variable itself: its
    // operators leave it alone.
    void KeepsStorageOf(const CVariableObject* variable);
    // With dynamic allocation: whether the operator allocates or releases an
    // array that lives only within a step of the iteration.
    bool AllocatesWithinSteps(const CVelixObject* op, const CIteration* iteration);
    void DeclareIntegers(const std::vector<CIndexObject*>& indexes);

    CommandPosition GetIterationLoopStart(const CIteration* iteration) const;
    CommandPosition GetIterationLoopEnd(const CIteration* iteration) const;
    void SetIterationLoopStart(const CIteration* iteration, CommandPosition position);
    void SetIterationLoopEnd(const CIteration* iteration, CommandPosition position);
    // The position before an iteration's first command (its counter start
    // and boundary values): allocations for the whole iteration go there.
    CommandPosition GetIterationBegin(const CIteration* iteration) const;
    void SetIterationBegin(const CIteration* iteration, CommandPosition position) {
        iterationBegins_[iteration] = position;
    }

    const std::string& GetResultName() const { return resultName_; }
    // The index macro for that many dimensions, or null.
    const std::string* FindIndexMacro(size_t dimensions) const;
    int32_t GetLinkage() const { return linkage_; }
    void SetLinkage(int32_t linkage) { linkage_ = linkage; }
    // The temporary arrays over domains sized at run time, allocated where
    // the program runs whatever the options say; each released once.
    std::set<std::string>& AllocatedTemps() { return allocatedTemps_; }

private:
    std::set<std::string> allocatedTemps_;
    // One data file open in the unit.
    struct OpenFile {
        int32_t unit = 0;
        DataFileMode mode = kDataFileNone;
        // After the last statement that used it.
        CommandPosition end{};
    };

    // Gives the named constants their local names before anything else, and
    // keeps the names of the program's units from the unit's locals.
    void ReserveUnitNames();
    // A unit's or the program's external's name, which no local may take.
    bool IsProgramWideName(std::string_view name);
    // Sizes the name tables for the part's variables, once.
    void SizeNameTables(size_t variables);
    static const void* LocalNameSlot(const IdentifierEntry* key);
    // The table, comparing names as the output language does.
    UnitNames& Names();
    // A data file unit number not used in the whole program.
    int32_t TakeDataFileUnit();
    void CloseOpenFile(const OpenFile& file);

    std::map<std::string, OpenFile> openFiles_;

    // The per-unit tables below hold an entry for every variable of the unit,
    // so they are the compact kind.
    // Arrays already given their release: an alternating iteration writes its
    // body twice, and each copy's last reader would release them again.
    PointerSet released_;
    PointerSet generatedOperators_;
    int localNameCounter_ = 0;
    std::string resultName_;
    std::string dataFileName_;
    int dataFileUnit_ = 7;
    DataFileMode dataFileMode_ = kDataFileNone;
    int32_t linkage_ = 0;
    std::map<const CIteration*, CommandPosition> iterationLoopStarts_;
    std::map<const CIteration*, CommandPosition> iterationLoopEnds_;
    std::map<const CIteration*, CommandPosition> iterationBegins_;
    std::map<const IdentifierEntry*, std::string> swappedNames_;
    // The names taken in the unit, the name of each identifier entry (or
    // kNoEntry) and the names declared as variables once per unit.
    UnitNames names_;
    UniqueNameHints nameHints_;
    bool namesCompareSet_ = false;
    bool nameTablesSized_ = false;
    std::map<size_t, std::string> indexMacroNames_;
};
