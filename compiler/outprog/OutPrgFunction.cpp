/*
 * Turns one source part into an output unit and decides what each source object is called there.
 * Build reserves the unit's names before it builds the items; Generate then writes header, body
 * and end. Local names are made on first request and kept in names_, which source objects and
 * generated helper names share so that they can't clash. A temporary table of swapped names takes
 * precedence over it. The unit also records where the loops of its iterations start and end, and
 * these positions must be set before they are asked for.
 */
#include "outprog/OutPrgFunction.h"

#include <cassert>

#include "codegen/CodeGenerator.h"
#include "model/ConstantObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"
#include "outprog/GenerationContext.h"
#include "outprog/OutPrgProgram.h"

OutPrgFunction::OutPrgFunction(CPartObject* source) : OutPrgExecScope(kOutPrgFunction, source) {}

OutPrgFunction::~OutPrgFunction() = default;

CPartObject* OutPrgFunction::GetPart() const { return Cast<CPartObject>(GetSource()); }

bool OutPrgFunction::Build() {
    // Building names locals already; the units' names go first.
    ReserveUnitNames();
    // Domain parameters and constants are added even when an item failed to build; the result
    // reports the items alone.
    const bool result = BuildItems(GetPart());
    for (CVelixObject* child : GetPart()->GetChildren()) {
        if (CDomainParameter* parameter = DynCast<CDomainParameter>(child))
            AddDomainParameter(parameter);
        else if (CConstant* constant = DynCast<CConstant>(child))
            AddConstant(constant);
    }
    return result;
}

bool OutPrgFunction::Generate() {
    // Has to be a named local: it lasts until the return and so covers all three steps.
    const UnitAtWork unit(Context(), this);
    // Each step is stored before the results are combined. Joining the calls with && would skip
    // the body and the end after a failed header.
    const bool header = GenerateHeader();
    const bool body = GenerateBody();
    const bool end = GenerateEnd();
    return header && body && end;
}

// Appends to the text and doesn't clear it. A swapped name wins, then the name given earlier, and
// a new one is made last, so repeated requests for one object agree.
void OutPrgFunction::GetLocalName(const CVelixNamedObject* object, std::string& text) {
    const IdentifierRef& identifier = object->GetIdentifierRef();
    const IdentifierEntry* key = identifier.GetEntry();
    if (!swappedNames_.empty()) {
        auto swapped = swappedNames_.find(key);
        if (swapped != swappedNames_.end()) {
            text += swapped->second;
            return;
        }
    }
    const void* slot = LocalNameSlot(key);
    std::string_view found;
    if (Names().FindOwned(slot, found)) {
        text += found;
        return;
    }
    const std::string name = MakeUniqueName(identifier.GetNameOrEmpty());
    // MakeUniqueName has already taken the name; this binds it to the object's slot so that the
    // next request finds it.
    names_.SetOwned(slot, name);
    text += name;
}

void OutPrgFunction::SetLocalName(const IdentifierEntry* key, const std::string& name) {
    Names().SetOwned(LocalNameSlot(key), name);
}

// The compare mode depends on the generator's language and is set at first use. Outside C, names
// differing just in case clash, such as Alpha and ALPHA, so the first access to names_ must come
// through here.
UnitNames& OutPrgFunction::Names() {
    if (!namesCompareSet_) {
        names_.SetIgnoreCase(!Generator().IsCLanguage());
        namesCompareSet_ = true;
    }
    return names_;
}

const void* OutPrgFunction::LocalNameSlot(const IdentifierEntry* key) {
    // Objects without an identifier entry share one name, as they share the
    // null key.
    static const char kNoEntry = 0;
    // The address of the static is never null and can't equal that of an entry, so it serves as a
    // slot of its own.
    return key ? static_cast<const void*>(key) : &kNoEntry;
}

void OutPrgFunction::SetSwappedNames(
    const std::vector<std::pair<const CVelixNamedObject*, const CVelixNamedObject*>>& pairs) {
    // The old swaps must go first, since LocalName would otherwise return swapped names. The new
    // table is built aside for the same reason: for a pair named a and b, the second lookup must
    // still find a, not b.
    swappedNames_.clear();
    std::map<const IdentifierEntry*, std::string> names;
    for (const auto& [a, b] : pairs) {
        names[a->GetIdentifierRef().GetEntry()] = LocalName(b);
        names[b->GetIdentifierRef().GetEntry()] = LocalName(a);
    }
    swappedNames_ = std::move(names);
}

void OutPrgFunction::GetOutputName(const CVelixNamedObject* object, std::string& text) {
    assert(GetParent() && "a function lies in the program, which makes program-wide names");
    GetParent()->GetOutputName(object, text);
}

std::string OutPrgFunction::MakeUniqueName(const std::string& base) {
    const CodeGenerator& generator = Generator();
    UnitNames& names = Names();
    // The first free name is taken as it is found: one lookup a name tried.
    return NextUniqueName(
        nameHints_, base, [&](const std::string& b, int k) { return generator.IdentifierFrom(b, k); },
        [&](const std::string& n) {
            // True means the candidate is refused. Take comes last because it claims the name,
            // which must not happen to one the earlier tests reject.
            return IsReservedOutputName(generator, n) || IsProgramWideName(n) || !names.Take(n);
        });
}

std::string OutPrgFunction::MakeUniqueSourceName(const std::string& base) {
    return ReserveSourceName(base, localNameCounter_, false);
}

std::string OutPrgFunction::ReserveSourceName(const std::string& base, int& counter, bool force) {
    std::string name;
    GetPart()->MakeUniqueName(name, counter, base, force);
    // Nor may it be a name the unit already gave to a source object, and no
    // source object may take it later.
    while (Names().IsTaken(name) || IsProgramWideName(name) || IsReservedOutputName(Generator(), name))
        GetPart()->MakeUniqueName(name, counter, base, true);
    // Names() has run in the loop condition at least once, so the compare mode is set and names_
    // can be used directly.
    names_.Take(name);
    return name;
}

bool OutPrgFunction::IsParameter(const CVariableObject* variable) { return variable->IsParameter(); }

ParameterKind OutPrgFunction::GetParameterKind(const CVariableObject* variable) { return variable->GetParameterKind(); }

CommandPosition OutPrgFunction::GetIterationLoopStart(const CIteration* iteration) const {
    auto found = iterationLoopStarts_.find(iteration);
    assert(found != iterationLoopStarts_.end() && "the loop head of an iteration is placed before its body");
    return found->second;
}

CommandPosition OutPrgFunction::GetIterationLoopEnd(const CIteration* iteration) const {
    auto found = iterationLoopEnds_.find(iteration);
    assert(found != iterationLoopEnds_.end() && "the end of an iteration is marked before its body");
    return found->second;
}

void OutPrgFunction::SetIterationLoopStart(const CIteration* iteration, CommandPosition position) {
    // Marking an iteration again replaces its earlier position.
    iterationLoopStarts_[iteration] = position;
}

void OutPrgFunction::SetIterationLoopEnd(const CIteration* iteration, CommandPosition position) {
    iterationLoopEnds_[iteration] = position;
}

// Null tells the caller that no macro is recorded for this number of dimensions; the lookup adds
// no entry.
const std::string* OutPrgFunction::FindIndexMacro(size_t dimensions) const {
    auto found = indexMacroNames_.find(dimensions);
    return found == indexMacroNames_.end() ? nullptr : &found->second;
}
