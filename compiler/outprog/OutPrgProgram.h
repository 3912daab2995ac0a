#pragma once
// The root of one source file's output-program model.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basic/CompactTables.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgScope.h"
#include "outprog/UnitNames.h"

class CodeGenerator;
class CompilerContext;
class CExternalPart;
class CPartObject;
class CProgramObject;
class IdentifierEntry;
class OutPrgFunction;
class ProgramFamily;

class OutPrgProgram : public OutPrgScope {
public:
    // The family makes every function, operator, iteration and block; the
    // generator writes the file. Both outlive the program.
    OutPrgProgram(CProgramObject* program, const ProgramFamily& family, CodeGenerator& generator,
                  const CompilerContext& options);
    ~OutPrgProgram() override;

    void GetOutputName(const CVelixNamedObject* object, std::string& text) override;

    // One function per main part, part and function, in source order; the
    // program's domain parameters and constants.
    virtual bool Build();
    // Every function in turn, also after a failure.
    virtual bool Generate();
    // Reports the calls that no one routine of the output language takes
    // together with the first call of the same callee in the file.
    bool CheckCallsOfOneCallee();
    virtual std::unique_ptr<OutPrgFunction> NewFunction(CPartObject* source);
    const ProgramFamily& GetProgramFamily() const { return family_; }
    GenerationContext& GetContext() { return context_; }
    OutPrgFunction* FirstFunction();
    OutPrgFunction* NextFunction();

    CProgramObject* GetProgram() const;
    const std::vector<std::unique_ptr<OutPrgFunction>>& GetFunctions() const { return functions_; }
    // The last data file unit number taken in the program.
    int32_t& DataFileUnitCounter() { return dataFileUnitCounter_; }
    // A program-wide name: the base, else the base with 1, 2, ... appended.
    std::string MakeUniqueName(const std::string& base);
    // Starts looking the name up for a MakeUniqueName to come.
    void PrefetchName(const std::string& name);
    // Room for `names` more such names before the table of them grows.
    void ReserveGlobalNames(size_t names) { usedGlobalNames_.Reserve(usedGlobalNames_.Size() + names); }
    // The output names of every unit of the source and the names of the
    // program's externals, compared as the output language compares
    // identifiers: no local of any unit may take one. Made at the first call.
    const UnitNames& ProgramWideNames();
    // The externals that the program scope declares, in source order.
    const std::vector<const CExternalPart*>& ProgramExternals();
    // A name no declaration of the program scope uses yet.
    std::string MakeUniqueTempName(const std::string& base);
    // Such a name that the program scope itself does not declare.
    std::string MakeFreeName(const std::string& base);

private:
    const ProgramFamily& family_;
    GenerationContext context_;
    std::vector<std::unique_ptr<OutPrgFunction>> functions_;
    size_t functionCursor_ = 0;
    int tempNameCounter_ = 0;
    // Unit numbers are unique in the whole program, so that a unit called
    // while a file is open never reuses its number.
    int32_t dataFileUnitCounter_ = 7;
    std::map<const IdentifierEntry*, std::string> globalNames_;
    StringSet usedGlobalNames_;
    UniqueNameHints globalNameHints_;
    // Made together at the first call of either.
    void CollectProgramWideNames();
    UnitNames programWideNames_;
    std::vector<const CExternalPart*> programExternals_;
    bool programWideNamesMade_ = false;
};

// The unique-name rule: the base, else the base with 1, 2, ... appended;
// the name is then taken. For Fortran names differing only in case count as
// the same name. A name the target reserves counts as taken, and the base is
// first made an identifier of the target (Fortran: a letter first, at most
// 63 characters).
std::string ReserveUniqueName(const CodeGenerator& generator, StringSet& used, UniqueNameHints& hints,
                              const std::string& base);
// The target language reserves or predeclares the name.
bool IsReservedOutputName(const CodeGenerator& generator, const std::string& name);
// The text under which a name is kept in a set of used names.
std::string UniqueNameKey(const CodeGenerator& generator, const std::string& name);

// The model of the target's family (its row of the target table), over the
// program scope, written through `generator`; the options give the target.
std::unique_ptr<OutPrgProgram> CreateOutputProgram(CProgramObject* program, CodeGenerator& generator,
                                                   const CompilerContext& options);
