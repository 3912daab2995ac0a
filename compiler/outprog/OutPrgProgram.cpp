/*
 * Turns the program model into output functions, checks that calls and callees agree, and hands
 * out names for the output. Build comes first: it fills the function list that the call check and
 * Generate walk. Generate writes nothing unless the argument lists of the calls fit. Output names
 * are reserved in one set shared by the whole program, while temporary names come from the program
 * object with a running counter. The list of program-wide names and externals is gathered on first
 * request and kept.
 */
#include "outprog/OutPrgProgram.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <map>

#include "basic/MessageTable.h"
#include "codegen/CodeGenerator.h"
#include "model/CallSite.h"
#include "model/ConstantObject.h"
#include "model/ExternalPart.h"
#include "model/Formula.h"
#include "model/FormulaText.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/OutPrgFunction.h"
#include "outprog/ProgramFamily.h"

std::string UniqueNameKey(const CodeGenerator& generator, const std::string& name) {
    // Fortran does not tell "total" from "Total".
    if (generator.IsCLanguage())
        return name;
    // The key serves comparison and is not the name written out. The lambda takes unsigned char
    // because std::tolower is undefined for negative character values.
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

bool IsReservedOutputName(const CodeGenerator& generator, const std::string& name) {
    return generator.IsReservedName(name);
}

std::string ReserveUniqueName(const CodeGenerator& generator, StringSet& used, UniqueNameHints& hints,
                              const std::string& base) {
    // The first free name is taken as it is found: one lookup a name tried.
    return NextUniqueName(
        hints, base, [&](const std::string& b, int k) { return generator.IdentifierFrom(b, k); },
        [&](const std::string& n) {
            // Insert both tests and records, so the accepted name is reserved at once. The
            // reserved-word test comes first, which keeps such words out of the set.
            return IsReservedOutputName(generator, n) || !used.Insert(UniqueNameKey(generator, n));
        });
}

OutPrgProgram::OutPrgProgram(CProgramObject* program, const ProgramFamily& family, CodeGenerator& generator,
                             const CompilerContext& options)
    : OutPrgScope(kOutPrgProgram, program), family_(family), context_(generator, options) {}

std::unique_ptr<OutPrgFunction> OutPrgProgram::NewFunction(CPartObject* source) { return family_.NewFunction(source); }

OutPrgProgram::~OutPrgProgram() = default;

CProgramObject* OutPrgProgram::GetProgram() const { return Cast<CProgramObject>(GetSource()); }

bool OutPrgProgram::Build() {
    bool result = true;
    for (CVelixObject* child : GetProgram()->GetChildren()) {
        switch (child->GetKind()) {
        case kKindMainPart:
        case kKindPart:
        case kKindFunction: {
            // The list keeps the order of the program's children, and a function whose Build fails
            // stays in it. The parent is set before Build, so that the function can reach the
            // program while it is built.
            OutPrgFunction* function = functions_.emplace_back(NewFunction(Cast<CPartObject>(child))).get();
            function->SetParent(this);
            // Build stands before the && so that later functions are still built after one has
            // failed.
            result = function->Build() && result;
            break;
        }
        case kKindDomainParameter: AddDomainParameter(Cast<CDomainParameter>(child)); break;
        case kKindConstant: AddConstant(Cast<CConstant>(child)); break;
        default: break;
        }
    }
    return result;
}

namespace {

bool SameCType(TypeCode a, TypeCode b) {
    // LOGICAL is an int in C.
    const auto integral = [](TypeCode t) { return t == kTypeCodeInteger || t == kTypeCodeLogical; };
    return a == b || (integral(a) && integral(b));
}

bool SameExtent(const IndexBounds& a, const IndexBounds& b) {
    // Extents are compared, not bounds: 1..5 and 0..4 match, as both differences are 4. The 64-bit
    // subtraction cannot overflow on wide bounds. Bounds given as text must agree literally.
    return int64_t{a.upper} - a.lower == int64_t{b.upper} - b.lower && a.lowerText == b.lowerText &&
           a.upperText == b.upperText && a.openUpper == b.openUpper;
}

bool IsOpen(const ArrayDescriptor& d) {
    return std::any_of(d.bounds.begin(), d.bounds.end(), [](const IndexBounds& b) { return b.openUpper; });
}

bool PassedByFlatPointer(const ArrayDescriptor& d) { return d.bounds.size() < 2 || IsOpen(d); }

int64_t PointCount(const ArrayDescriptor& d) {
    // A scalar has no bounds and counts as one point; bounds 1..3 and 0..4 give 3 * 5 = 15. An
    // open bound has no fixed count, so ArgumentsFit tests for it before asking.
    int64_t count = 1;
    for (const IndexBounds& b : d.bounds)
        count *= int64_t{b.upper} - b.lower + 1;
    return count;
}

// Whether one routine takes both argument lists: those of the first call of
// a callee, or its formal parameters (`formals`), and those of another call.
// C passes a scalar IN argument by value (any arithmetic type converts) and
// everything else by a pointer whose type holds every extent but the first
// (a parameter sized at run time is a flat pointer); Fortran passes every
// argument by reference to a dummy of one type, scalar or array. An array
// passed to a formal parameter is no smaller than it in either language.
bool ArgumentsFit(const std::vector<ArrayDescriptor>& first, const std::vector<ArrayDescriptor>& other, bool c,
                  bool formals) {
    if (first.size() != other.size())
        return false;
    for (size_t k = 0; k < first.size(); ++k) {
        const ArrayDescriptor& a = first[k];
        const ArrayDescriptor& b = other[k];
        const bool open = IsOpen(a) || IsOpen(b);
        // The callee reads and writes every point of its parameter.
        if (formals && !open && !b.bounds.empty() && PointCount(b) < PointCount(a))
            return false;
        if (!c) {
            // For Fortran the type and the choice between scalar and array decide; the number of
            // dimensions and their extents are not compared.
            if (a.type != b.type || a.bounds.empty() != b.bounds.empty())
                return false;
            continue;
        }
        const bool aByValue = !a.isResult && a.bounds.empty();
        const bool bByValue = !b.isResult && b.bounds.empty();
        if (aByValue != bByValue)
            return false;
        if (aByValue)
            continue;
        if (!SameCType(a.type, b.type) || a.bounds.empty() != b.bounds.empty())
            return false;
        if (open) {
            // An external takes an array of more dimensions sized at run
            // time by a flat pointer, the C type of one of one dimension;
            // a pointer to rows of fixed extents is another type.
            if (!formals && PassedByFlatPointer(a) != PassedByFlatPointer(b))
                return false;
            continue;
        }
        if (a.bounds.size() != b.bounds.size())
            return false;
        // Starts at 1 because the first extent is not part of the C pointer type: 10 by 4 and 20
        // by 4 fit one routine, 10 by 4 and 10 by 5 do not.
        for (size_t d = 1; d < a.bounds.size(); ++d)
            if (!SameExtent(a.bounds[d], b.bounds[d]))
                return false;
    }
    return true;
}

}  // namespace

// Compares the calls of each callee with one reference list: the formal parameters for a part of
// the program, the arguments of the first call found for an external. The walk goes on after a
// mismatch, so that one run reports them all.
bool OutPrgProgram::CheckCallsOfOneCallee() {
    struct FirstCall {
        const CallSite* call;
        std::vector<ArrayDescriptor> arguments;
    };
    std::map<std::string, FirstCall> firstCalls;
    bool result = true;
    for (const std::unique_ptr<OutPrgFunction>& function : functions_) {
        // The arguments are described with the calling function as the unit at work, so this
        // object must live through the inner loop.
        const UnitAtWork unit(context_, function.get());
        for (const CallSite& call : function->GetPart()->GetCallSites()) {
            // A call made by a compute has no function node and passes this test. Arithmetic
            // functions and reductions do not, and are skipped.
            if (call.function && call.function->GetKind() != kKindFormulaFunction)
                continue;
            std::vector<ArrayDescriptor> arguments;
            function->DescribeCallArguments(call.GetObject(), call, arguments);
            const CVelixObject* callee =
                call.compute ? call.compute->GetIdentifierRef().GetObject() : call.function->GetCallee();
            if (callee && IsPartKind(callee->GetKind())) {
                // A part of the file: its formal parameters are the routine.
                if (!ArgumentsFit(function->DescribeFormalParameters(Cast<CPartObject>(callee)), arguments,
                                  context_.Generator().IsCLanguage(), true)) {
                    CVelixObject::ReportError2(callee, call.GetObject(), kMsgNotSupported, {});
                    result = false;
                }
                continue;
            }
            // External names are compared without regard to case in both output languages: calls
            // of foo and FOO count as calls of one routine.
            std::string key = call.GetIdentifierRef().GetNameOrEmpty();
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
            const auto first = firstCalls.find(key);
            if (first == firstCalls.end()) {
                // The first call becomes the reference that later ones are held against. The
                // arguments are moved away, so the loop must go on to the next call without using
                // them again.
                firstCalls.emplace(key, FirstCall{&call, std::move(arguments)});
                continue;
            }
            if (!ArgumentsFit(first->second.arguments, arguments, context_.Generator().IsCLanguage(), false)) {
                CVelixObject::ReportError2(first->second.call->GetObject(), call.GetObject(), kMsgNotSupported, {});
                result = false;
            }
        }
    }
    return result;
}

bool OutPrgProgram::Generate() {
    if (!CheckCallsOfOneCallee())
        return false;
    bool result = true;
    if (context_.Generator().IsCLanguage()) {
        // In C the prototypes precede the function bodies, so that a function can call one that is
        // defined after it.
        for (const std::unique_ptr<OutPrgFunction>& function : functions_)
            function->GeneratePrototype();
    }
    // The iteration uses the single cursor kept in the program. Code reached from Generate must
    // not call FirstFunction or NextFunction on it, or functions would be repeated or skipped.
    for (OutPrgFunction* function = FirstFunction(); function; function = NextFunction())
        result = function->Generate() && result;
    return result;
}

OutPrgFunction* OutPrgProgram::FirstFunction() {
    functionCursor_ = 0;
    return NextFunction();
}

OutPrgFunction* OutPrgProgram::NextFunction() {
    if (functionCursor_ >= functions_.size())
        return nullptr;
    return functions_[functionCursor_++].get();
}

void OutPrgProgram::GetOutputName(const CVelixNamedObject* object, std::string& text) {
    const IdentifierRef& identifier = object->GetIdentifierRef();
    const IdentifierEntry* key = identifier.GetEntry();
    // The name is looked up before it is made, because MakeUniqueName reserves a new name with
    // every call. Objects that share an identifier entry thus share one output name.
    auto found = globalNames_.find(key);
    if (found == globalNames_.end())
        found = globalNames_.emplace(key, MakeUniqueName(identifier.GetNameOrEmpty())).first;
    text += found->second;
}

void OutPrgProgram::CollectProgramWideNames() {
    if (programWideNamesMade_)
        return;
    programWideNamesMade_ = true;
    // The case rule is set before the first name is taken, so that it applies to the whole list.
    programWideNames_.SetIgnoreCase(!Generator().IsCLanguage());
    for (CVelixObject* child : GetProgram()->GetChildren()) {
        if (IsPartKind(child->GetKind())) {
            // A part enters under its unique output name, which this call may reserve. An external
            // enters under its declared name, unchanged.
            programWideNames_.Take(OutputName(static_cast<CPartObject*>(child)));
        } else if (const CExternalPart* external = DynCast<CExternalPart>(child)) {
            programWideNames_.Take(external->GetIdentifierRef().GetNameOrEmpty());
            programExternals_.push_back(external);
        }
    }
}

const UnitNames& OutPrgProgram::ProgramWideNames() {
    CollectProgramWideNames();
    return programWideNames_;
}

const std::vector<const CExternalPart*>& OutPrgProgram::ProgramExternals() {
    CollectProgramWideNames();
    return programExternals_;
}

std::string OutPrgProgram::MakeUniqueName(const std::string& base) {
    return ReserveUniqueName(Generator(), usedGlobalNames_, globalNameHints_, base);
}

void OutPrgProgram::PrefetchName(const std::string& name) {
    // Must use the same key as ReserveUniqueName, or the prefetch would prepare for a different
    // lookup.
    usedGlobalNames_.Prefetch(UniqueNameKey(Generator(), name));
}

// Asks the program object for the name and does not enter it in usedGlobalNames_. The counter is a
// member and carries on from one call to the next.
std::string OutPrgProgram::MakeUniqueTempName(const std::string& base) {
    std::string name;
    GetProgram()->MakeUniqueName(name, tempNameCounter_, base, false);
    return name;
}

std::string OutPrgProgram::MakeFreeName(const std::string& base) {
    std::string name = MakeUniqueTempName(base);
    // The reservation itself enters the program as the name's declaration.
    for (;;) {
        const IdentifierEntry* entry = GetProgram()->FindDeclaration(name, false);
        // A name is free if the program has no entry for it, if the entry has no declaration, or
        // if the declaration is the program itself. A declaration by another object sends the loop
        // on to the next name.
        if (!entry || !entry->declaration || entry->declaration == GetProgram())
            return name;
        name = MakeUniqueTempName(base);
    }
}
