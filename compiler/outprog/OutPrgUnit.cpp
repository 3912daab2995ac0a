// Unit generation: header, formal parameters, index macros, named constants,
// externals, data files and the end.
#include <algorithm>
#include <array>
#include <cassert>

#include "codegen/CodeGenerator.h"
#include "model/CallSite.h"
#include "model/ConstantObject.h"
#include "model/DomainObject.h"
#include "model/ExternalPart.h"
#include "model/Formula.h"
#include "model/FormulaVisitor.h"
#include "model/IndexObject.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "model/VelixConst.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/OutPrgProgram.h"

namespace {

// Whether the formula raises to a power anywhere.
bool HoldsPower(const CVelixObject* formula) {
    std::vector<const CVelixObject*> pending = {formula};
    while (!pending.empty()) {
        const CVelixObject* node = pending.back();
        pending.pop_back();
        const auto* op = DynCast<CFormulaOperator>(node);
        if (op && op->GetCode() == kOpPower)
            return true;
        for (const CVelixObject* child : node->GetChildren())
            pending.push_back(child);
    }
    return false;
}

// The text of a named constant's value; a compound expression is bracketed
// so that the macro or parameter keeps its meaning wherever it is used.
std::string ConstantValueText(const FormulaTextContext& context, CFormula* formula) {
    if (!formula)
        return std::string();
    const int language = context.GetLanguage();
    const EvaluatedFormula value = formula->Evaluate(context);
    std::string text;
    value.GetText(text);
    // C's INTEGER power is a function call, no constant expression: a
    // constant that holds one is written as its value, so that it can size a
    // static array.
    if (language == kLanguageC && value.IsExpression() && !value.value.IsEmpty() && HoldsPower(formula))
        text = context.ConstantText(value.value);
    return value.level > 0 && value.IsExpression() ? "(" + text + ")" : text;
}

TypeCode ResultTypeOf(const CPartObject* part) {
    const CVariableObject* result = Cast<CFunctionObject>(part)->GetResultVariable();
    return TypeCodeOf(result ? result->GetType() : kTypeNone);
}

struct IndexMacroShape {
    const char* parameters;
    const char* body;
};

// The function-like macros that reach an element of a flat array parameter.
constexpr std::array<IndexMacroShape, 4> kIndexMacroShapes = {{
    {"(arr, i1, n1) ", "arr[i1]"},
    {"(arr, i1,i2, n1,n2) ", "arr[(i1)*(n2) + i2]"},
    {"(arr, i1,i2,i3, n1,n2,n3) ", "arr[((i1)*(n2) +i2)*(n3) + i3]"},
    {"(arr, i1,i2,i3,i4, n1,n2,n3,n4) ", "arr[(((i1)*(n2) + i2)*(n3) + i3)*(n4) + i4]"},
}};

// One domain parameter or constant of the unit with its value.
struct NamedConstant {
    const CVelixNamedObject* object;
    CFormula* formula;
    TypeCode type;
};

// The domain parameters and constants that a value names.
class NamedConstantReferences : public CFormulaVisitor {
public:
    void VisitDomainParameter(CDomainParameter* parameter) override { found.push_back(parameter); }
    void VisitConstant(CConstant* constant) override { found.push_back(constant); }

    std::vector<const CVelixNamedObject*> found;
};

// The constants in an order in which each follows the ones its value names
// (a Fortran PARAMETER must be defined before it is used); otherwise they
// keep their order. Analysis has refused cycles.
std::vector<NamedConstant> InDependencyOrder(const std::vector<NamedConstant>& constants) {
    std::vector<NamedConstant> ordered;
    std::vector<int> state(constants.size(), 0);  // 0 waiting, 1 being placed, 2 placed
    const auto place = [&](size_t first) {
        // An explicit stack: values may name long chains of constants.
        std::vector<size_t> stack{first};
        while (!stack.empty()) {
            const size_t k = stack.back();
            if (state[k] == 2) {
                stack.pop_back();
                continue;
            }
            state[k] = 1;
            NamedConstantReferences references;
            if (constants[k].formula)
                references.Visit(constants[k].formula);
            bool ready = true;
            for (const CVelixNamedObject* named : references.found) {
                for (size_t d = 0; d < constants.size(); ++d) {
                    if (constants[d].object == named && state[d] == 0) {
                        stack.push_back(d);
                        ready = false;
                    }
                }
            }
            if (!ready)
                continue;
            state[k] = 2;
            ordered.push_back(constants[k]);
            stack.pop_back();
        }
    };
    for (size_t k = 0; k < constants.size(); ++k)
        place(k);
    return ordered;
}

}  // namespace

OutPrgProgram* OutPrgFunction::GetProgramObject() const {
    assert(GetParent() && GetParent()->GetKind() == kOutPrgProgram && "a function lies in the program");
    return static_cast<OutPrgProgram*>(GetParent());
}

void OutPrgFunction::ReserveUnitNames() {
    // Named constants keep their plain names: they are taken before any other
    // local, so that a local of the same name (or, in Fortran, of the same name
    // in another case) gets a variant instead of clashing with the constant.
    OutPrgProgram* program = GetProgramObject();
    for (const OutPrgScope* scope : {static_cast<const OutPrgScope*>(program), static_cast<const OutPrgScope*>(this)}) {
        for (CDomainParameter* parameter : scope->GetDomainParameters())
            LocalName(parameter);
        for (CConstant* constant : scope->GetConstants())
            LocalName(constant);
    }
    // A local named like a unit would hide the unit from its calls: every
    // unit of the source counts, also those not built yet. The program keeps
    // their names, and the program's externals', in one table that every
    // unit asks (IsProgramWideName).
    program->ProgramWideNames();
    // So would a local named like a part that a COMPUTE calls without a
    // declaration, which keeps its written name.
    std::vector<const CVelixObject*> pending = {GetPart()};
    size_t variables = 0;
    while (!pending.empty()) {
        const CVelixObject* object = pending.back();
        pending.pop_back();
        for (const CVelixObject* child : object->GetChildren())
            pending.push_back(child);
        if (object->GetKind() == kKindVariable)
            ++variables;
        if (object->GetKind() != kKindOperatorCompute)
            continue;
        const auto* compute = static_cast<const COperatorCompute*>(object);
        const CVelixObject* callee = compute->GetIdentifierRef().GetObject();
        if (!callee || !IsPartKind(callee->GetKind()))
            Names().Take(compute->GetIdentifierRef().GetNameOrEmpty());
    }
    SizeNameTables(variables);
    // So would a local named like an external, which keeps its written name
    // (in Fortran also one that differs from it only in case).
    for (const CVelixObject* child : GetPart()->GetChildren()) {
        if (const CExternalPart* external = DynCast<CExternalPart>(child))
            Names().Take(external->GetIdentifierRef().GetNameOrEmpty());
    }
}

bool OutPrgFunction::IsProgramWideName(std::string_view name) {
    return GetProgramObject()->ProgramWideNames().IsTaken(name);
}

void OutPrgFunction::SizeNameTables(size_t variables) {
    if (nameTablesSized_)
        return;
    nameTablesSized_ = true;
    const NamesPerVariable names = NamesOfEachVariable();
    Names().Reserve(Names().Size() + variables * names.local, variables);
    GetProgramObject()->ReserveGlobalNames(variables * names.global);
}

void OutPrgFunction::GeneratePrototype() {
    CPartObject* part = GetPart();
    if (part->GetKind() != kKindPart && part->GetKind() != kKindFunction)
        return;
    const UnitAtWork unit(Context(), this);
    ReserveUnitNames();
    std::vector<ArrayDescriptor> parameters;
    CVelixObject::ChildIterator it;
    for (const CVariableRef* parameter = part->FirstFormalParameter(it); parameter;
         parameter = part->NextFormalParameter(it)) {
        const CVariableObject* variable = parameter->GetVariable();
        assert(variable && "analysis resolved every formal parameter");
        ArrayDescriptor descriptor;
        descriptor.type = TypeCodeOf(variable->GetType());
        descriptor.isResult = parameter->GetParameterKind() == kParamResult;
        descriptor.bounds = FormalParameterBounds(variable);
        const bool open = std::any_of(descriptor.bounds.begin(), descriptor.bounds.end(),
                                      [](const IndexBounds& b) { return b.openUpper; });
        if (open) {
            // Passed as a flat pointer.
            descriptor.bounds.clear();
            descriptor.isResult = true;
            descriptor.flat = true;
        }
        // Outside the unit its named constants are not defined: the extents
        // are written as numbers.
        for (IndexBounds& bounds : descriptor.bounds) {
            bounds.lowerText.clear();
            bounds.upperText.clear();
        }
        DescribeFormalParameter(descriptor, parameters);
    }
    const std::string name = OutputName(part);
    if (part->GetKind() == kKindFunction)
        Generator().AddExternalFunction(name, parameters, ResultTypeOf(part), linkage_);
    else
        Generator().AddExternalPart(name, parameters, linkage_);
}

bool OutPrgFunction::GenerateHeader() {
    ReserveUnitNames();
    WriteConfigInformation();
    CodeGenerator* generator = &Generator();
    CPartObject* part = GetPart();
    const std::string name = OutputName(part);
    switch (part->GetKind()) {
    case kKindMainPart: generator->AddStartMainPart(name); break;
    case kKindPart:
        generator->AddStartPart(name, linkage_);
        if (!GenerateFormalParameters())
            return false;
        break;
    case kKindFunction: {
        const TypeCode type = ResultTypeOf(part);
        generator->AddStartFunction(name, type, linkage_);
        // C returns a local; Fortran assigns the result to the function's name.
        resultName_ = generator->IsCLanguage() ? DeclareLocalVariable(type, "Result") : name;
        // The Result variable is reached through the function's own name.
        SetLocalName(part->GetIdentifierRef().GetEntry(), resultName_);
        if (!GenerateFormalParameters())
            return false;
        break;
    }
    default: break;
    }
    return GenerateNamedConstants();
}

bool OutPrgFunction::GenerateFormalParameters() {
    CVelixObject::ChildIterator it;
    const CPartObject* part = GetPart();
    for (CVariableRef* parameter = part->FirstFormalParameter(it); parameter;
         parameter = part->NextFormalParameter(it)) {
        const CVariableObject* variable = parameter->GetVariable();
        assert(variable && "analysis resolved every formal parameter");
        const BoundsList bounds = FormalParameterBounds(variable);
        const std::string name = FormalParameterName(variable);
        Generator().AddFormalVariable(TypeCodeOf(variable->GetType()), name, bounds, parameter->GetParameterKind());
        GenerateIndexMacros(name, bounds);
        GenerateFormalParameterExtras(variable, name, bounds);
    }
    return true;
}

std::string OutPrgFunction::FormalParameterName(const CVariableObject* variable) { return LocalName(variable); }

bool OutPrgFunction::GenerateIndexMacros(const std::string& name, const BoundsList& bounds) {
    // Only C passes an array with an extent open at compile time as a flat
    // pointer; Fortran declares it with its bounds.
    if (bounds.empty() || !Generator().IsCLanguage())
        return false;
    if (std::none_of(bounds.begin(), bounds.end(), [](const IndexBounds& b) { return b.openUpper; }))
        return false;
    const size_t dimensions = bounds.size();
    if (indexMacroNames_.count(dimensions))
        return true;
    const std::string macro = GetProgramObject()->MakeUniqueName("INDEX");
    if (dimensions <= kIndexMacroShapes.size()) {
        const IndexMacroShape& shape = kIndexMacroShapes[dimensions - 1];
        Generator().AddConstant(macro + shape.parameters, shape.body, kTypeCodeCharacter);
    }
    indexMacroNames_[dimensions] = macro;
    return true;
}

bool OutPrgFunction::GenerateNamedConstants() {
    CodeGenerator* generator = &Generator();
    const OutPrgScope* scopes[] = {GetProgramObject(), this};
    std::vector<NamedConstant> constants;
    for (const OutPrgScope* scope : scopes) {
        for (CDomainParameter* parameter : scope->GetDomainParameters())
            constants.push_back({parameter, parameter->GetFormula(), kTypeCodeInteger});
    }
    for (const OutPrgScope* scope : scopes) {
        for (CConstant* constant : scope->GetConstants())
            constants.push_back({constant, constant->GetFormula(), TypeCodeOf(constant->GetValue().GetTag())});
    }
    for (const NamedConstant& constant : InDependencyOrder(constants))
        generator->AddConstant(LocalName(constant.object), ConstantValueText(Context(), constant.formula),
                               constant.type);
    return GenerateExternals();
}

bool OutPrgFunction::GenerateExternals() {
    CodeGenerator* generator = &Generator();
    CPartObject* part = GetPart();
    const std::vector<CallSite>& calls = part->GetCallSites();
    // The part's own externals, then those of the program that the part
    // does not hide: a call of either needs its declaration.
    std::vector<const CExternalPart*> externals;
    const auto collect = [&externals](const CExternalPart* external) {
        const std::string& name = external->GetIdentifierRef().GetNameOrEmpty();
        if (std::none_of(externals.begin(), externals.end(),
                         [&name](const CExternalPart* known) { return known->GetIdentifierRef().NameEquals(name); }))
            externals.push_back(external);
    };
    for (const CVelixObject* child : part->GetChildren())
        if (const auto* external = DynCast<CExternalPart>(child))
            collect(external);
    for (const CExternalPart* external : GetProgramObject()->ProgramExternals())
        collect(external);
    for (const CExternalPart* external : externals) {
        // Declared from its first call; an external never called is left out.
        const std::string& name = external->GetIdentifierRef().GetNameOrEmpty();
        const auto call = std::find_if(calls.begin(), calls.end(),
                                       [&name](const CallSite& c) { return c.GetIdentifierRef().NameEquals(name); });
        if (call == calls.end())
            continue;
        std::vector<ArrayDescriptor> parameters;
        DescribeCallArguments(external, *call, parameters);
        const int32_t linkage = !ExternalLinkage(external) ? 0 : ExternalOnDevice(external) ? 2 : 1;
        if (const auto* function = DynCast<CExternalFunction>(external)) {
            const ValueType declared = function->GetResultType();
            generator->AddExternalFunction(call->GetName(), parameters,
                                           declared != kTypeNone ? TypeCodeOf(declared) : call->GetType(), linkage);
        } else {
            generator->AddExternalPart(call->GetName(), parameters, linkage);
        }
    }
    // A COMPUTE of a name that neither a part nor an external of the file
    // declares calls a part of another file, as an EXTERNAL PART of that
    // name would: C++ and CUDA call nothing undeclared.
    std::vector<std::string> undeclared;
    for (const CallSite& call : calls) {
        if (!call.compute || call.compute->GetIdentifierRef().GetObject() != call.compute)
            continue;
        const std::string& name = call.GetIdentifierRef().GetNameOrEmpty();
        const auto sameName = [&name](const CExternalPart* external) {
            return external->GetIdentifierRef().NameEquals(name);
        };
        if (std::find(undeclared.begin(), undeclared.end(), name) != undeclared.end() ||
            std::any_of(externals.begin(), externals.end(), sameName))
            continue;
        undeclared.push_back(name);
        std::vector<ArrayDescriptor> parameters;
        DescribeCallArguments(call.compute, call, parameters);
        for (ArrayDescriptor& parameter : parameters)
            FlattenRunTimeArray(parameter);
        generator->AddExternalPart(call.GetName(), parameters, ExternalLinkage(call.compute) ? 1 : 0);
    }
    // Fortran would type a FUNCTION of the program by its initial letter;
    // C declares every unit before the first one.
    if (!generator->IsCLanguage()) {
        for (const CallSite& call : calls) {
            const CVelixObject* callee = call.function ? call.function->GetCallee() : nullptr;
            const auto* function = DynCast<CFunctionObject>(callee);
            if (!function)
                continue;
            generator->AddExternalFunction(OutputName(function), {}, ResultTypeOf(function), 0);
        }
    }
    return true;
}

ArrayDescriptor OutPrgFunction::DescribeVariable(const CActualParameter* argument) {
    ArrayDescriptor descriptor;
    descriptor.isResult = argument->GetParameterKind() == kParamResult;
    descriptor.isDeviceArray = false;
    descriptor.type = TypeCodeOf(argument->GetType());
    if (const CDomainObject* domain = argument->GetEffectiveDomain()) {
        std::vector<CIndexObject*> indexes;
        domain->GetIndexes(indexes);
        for (const CIndexObject* index : indexes) {
            IndexBounds bounds;
            GetIndexBounds(index, bounds, 0);
            // A range cut from one sized at run time is passed as a copy
            // sized at run time too.
            bounds.openUpper = bounds.openUpper || IsSizedAtRunTime(index);
            // A dimension of one point is left out.
            if (bounds.lower != bounds.upper || bounds.lowerText != bounds.upperText)
                descriptor.bounds.push_back(bounds);
        }
    }
    return descriptor;
}

std::vector<ArrayDescriptor> OutPrgFunction::DescribeFormalParameters(const CPartObject* part) {
    std::vector<ArrayDescriptor> list;
    CVelixObject::ChildIterator it;
    for (const CVariableRef* parameter = part->FirstFormalParameter(it); parameter;
         parameter = part->NextFormalParameter(it)) {
        const CVariableObject* variable = parameter->GetVariable();
        ArrayDescriptor descriptor;
        descriptor.isResult = parameter->GetParameterKind() == kParamResult;
        descriptor.type = variable ? TypeCodeOf(variable->GetType()) : kTypeCodeReal;
        for (const IndexBounds& bounds : variable ? VariableBounds(variable) : BoundsList{})
            if (bounds.openUpper || bounds.lower != bounds.upper || bounds.lowerText != bounds.upperText)
                descriptor.bounds.push_back(bounds);
        list.push_back(descriptor);
    }
    return list;
}

void OutPrgFunction::DescribeCallArguments(const CVelixObject* external, const CallSite& call,
                                           std::vector<ArrayDescriptor>& list) {
    const bool declaredExternal = DynCast<CExternalPart>(external) != nullptr;
    CVelixObject::ChildIterator it;
    for (const CActualParameter* argument = call.FirstArgument(it); argument; argument = call.NextArgument(it)) {
        ArrayDescriptor descriptor = DescribeVariable(argument);
        if (declaredExternal)
            FlattenRunTimeArray(descriptor);
        list.push_back(descriptor);
    }
}

bool OutPrgFunction::FlattenRunTimeArray(ArrayDescriptor& descriptor) {
    // One dimension is a plain pointer already; extents written in the
    // declaration would name the caller's variables where no caller is.
    if (descriptor.bounds.size() < 2 || std::none_of(descriptor.bounds.begin(), descriptor.bounds.end(),
                                                     [](const IndexBounds& b) { return b.openUpper; }))
        return false;
    descriptor.bounds.clear();
    descriptor.isResult = true;
    descriptor.flat = true;
    return true;
}

bool OutPrgFunction::GenerateEnd() {
    CloseDataFile();
    CodeGenerator* generator = &Generator();
    switch (GetPart()->GetKind()) {
    case kKindMainPart: generator->AddEndMainPart(); break;
    case kKindPart: generator->AddEndPart(); break;
    case kKindFunction: generator->AddEndFunction(resultName_); break;
    default: break;
    }
    return true;
}

bool OutPrgFunction::DeclareIntegerOnce(const CVelixNamedObject* object) {
    const std::string name = LocalName(object);
    if (!Names().MarkDeclared(name))
        return false;
    Generator().AddVariable(kTypeCodeInteger, name, kStorageChosen, std::string(), false);
    return true;
}

// ---- Data files ----

int32_t OutPrgFunction::TakeDataFileUnit() {
    int32_t& counter = GetProgramObject()->DataFileUnitCounter();
    int number = counter;
    // C reaches the file through a variable named "file" and the number.
    ReserveSourceName("file", number, true);
    counter = number;
    return number;
}

bool OutPrgFunction::OpenDataFile(const std::string& fileName, DataFileMode mode) {
    // The standard output needs no file; files open stay open.
    if (fileName.empty()) {
        dataFileMode_ = kDataFileNone;
        return true;
    }
    const auto found = openFiles_.find(fileName);
    if (found != openFiles_.end() && found->second.mode == mode) {
        dataFileName_ = fileName;
        dataFileUnit_ = found->second.unit;
        dataFileMode_ = mode;
        return false;
    }
    // Read, then written (or the other way round): closed after its last use
    // and opened again.
    if (found != openFiles_.end()) {
        CloseOpenFile(found->second);
        openFiles_.erase(found);
    }
    OpenFile file;
    file.unit = TakeDataFileUnit();
    file.mode = mode;
    if (mode == kDataFileWrite)
        Generator().AddOpenFileWrite(file.unit, fileName);
    else
        Generator().AddOpenFileRead(file.unit, fileName);
    openFiles_[fileName] = file;
    dataFileName_ = fileName;
    dataFileUnit_ = file.unit;
    dataFileMode_ = mode;
    MarkDataFileEnd();
    return true;
}

void OutPrgFunction::TopItemGenerated() {
    // An open data file is closed later at the mark after its last use.
    if (!openFiles_.empty())
        return;
    if (ItemsStayClosed())
        Generator().EmitFinishedCommands();
    else if (EmitsAsItGoes())
        Generator().EmitUnitSoFar();
}

void OutPrgFunction::MarkDataFileEnd() {
    const auto found = dataFileMode_ != kDataFileNone ? openFiles_.find(dataFileName_) : openFiles_.end();
    if (found == openFiles_.end())
        return;
    found->second.end = Generator().MarkInsertPoint();
}

void OutPrgFunction::CloseOpenFile(const OpenFile& file) {
    CodeGenerator* generator = &Generator();
    generator->PushInsertPoint(file.end);
    generator->AddCloseFile(file.unit);
    generator->PopInsertPoint();
}

bool OutPrgFunction::CloseDataFile() {
    dataFileMode_ = kDataFileNone;
    if (openFiles_.empty())
        return false;
    // Each file is closed right after the last statement that used it.
    for (const auto& entry : openFiles_)
        CloseOpenFile(entry.second);
    openFiles_.clear();
    return true;
}
