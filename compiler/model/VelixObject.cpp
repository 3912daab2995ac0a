/*
 * Implements the base behaviour of the model's objects: the sibling ring that holds children,
 * packed source positions, diagnostics, climbs through the owners and the once-only determination.
 * The tree is linked two ways that are kept apart: child links live in the base object and settle
 * deletion, while owner links live in operators and named objects and settle lookups. Adding a
 * child therefore sets no owner. Messages take their place from the stored position and go to the
 * compiler run reached through the object's model. Determination runs down the children, and a
 * small state in the object stops repeated work and cycles.
 */
#include "model/VelixObject.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "basic/CompilerContext.h"
#include "basic/MessageTable.h"
#include "basic/SourceFile.h"
#include "model/Iteration.h"
#include "model/OperatorObject.h"
#include "model/ScopeObjects.h"
#include "model/VariableObject.h"

namespace {

// Messages go to the run that the object's model belongs to.
void ReportAt(const CVelixObject* in, const SourcePlace& place, MessageSeverity severity, MessageId messageId,
              std::vector<MessageArg> args) {
    CompilerMessage message(place, severity);
    FormatCompilerMessage(message, messageId, std::move(args));
    in->Model().Compiler().AddMessage(message);
}

void Report(const CVelixObject* at, MessageSeverity severity, MessageId messageId, std::vector<MessageArg> args) {
    ReportAt(at, PlaceOf(at), severity, messageId, std::move(args));
}

// The second object supplies only its place; the run that gets the message is found through the
// first.
void Report2(const CVelixObject* first, const CVelixObject* second, MessageSeverity severity, MessageId messageId,
             std::vector<MessageArg> args) {
    CompilerMessage message(PlaceOf(first), PlaceOf(second), severity);
    FormatCompilerMessage(message, messageId, std::move(args));
    first->Model().Compiler().AddMessage(message);
}

// The object this one stands in: an operator's scope or a named object's owner.

// Climbs the owners and answers the innermost (or outermost) iteration whose
// loop encloses the object.
CIteration* FindIteration(const CVelixObject* start, bool outermost) {
    CIteration* found = nullptr;
    // Set by an INITIAL or BOUNDARY scope and used up by the next ITERATION above it. For an
    // object in the INITIAL scope of an inner iteration that lies in an outer one, the inner is
    // passed over and the outer is the answer, for the innermost and the outermost search alike.
    bool skipNext = false;
    for (const CVelixObject* object = OwnerOf(start); object; object = OwnerOf(object)) {
        const int kind = object->GetKind();
        if (kind == kKindInitial || kind == kKindBoundary) {
            skipNext = true;
        } else if (kind == kKindIteration) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            found = Cast<CIteration>(const_cast<CVelixObject*>(object));
            if (!outermost)
                return found;
        }
    }
    // Reached with a value only in the outermost search, where each iteration met higher up has
    // replaced the one before; otherwise null.
    return found;
}

}  // namespace

SourcePlace PlaceOf(const CVelixObject* object, int spanningEndOffset) {
    assert(object && "a message place needs an object");
    SourcePlace place;
    place.file = object->GetSourceFile();
    place.line = object->GetLine();
    place.column = object->GetColumn();
    // A place has a single line, so an end column on a later line would mean nothing there. With
    // the default offset, a construct that starts at column 10 and spans lines gets end column 13.
    place.endColumn =
        object->GetEndLine() == object->GetLine() ? object->GetEndColumn() : object->GetColumn() + spanningEndOffset;
    place.includes = object->GetIncludeChain();
    return place;
}

const CVelixObject* OwnerOf(const CVelixObject* object) {
    // Walks of the owners run for every name the generators place: the
    // kinds tell the classes apart without a dynamic_cast.
    if (const COperator* op = DynCast<COperator>(object))
        return op->GetOwner();
    if (const CVelixNamedObject* named = DynCast<CVelixNamedObject>(object))
        return named->GetOwner();
    return nullptr;
}

// The climb starts at the owner, so an object does not lie in itself, and a null scope gives
// false.
bool LiesIn(const CVelixObject* object, const CVelixObject* scope) {
    for (const CVelixObject* owner = OwnerOf(object); owner; owner = OwnerOf(owner))
        if (owner == scope)
            return true;
    return false;
}

namespace {

// The sibling links hold arena handles, not pointers. The cast back from an untyped address is
// valid only for handles that were taken from a CVelixObject.
CVelixObject* Resolved(std::uint32_t handle) { return static_cast<CVelixObject*>(model_arena::Resolve(handle)); }
std::uint32_t HandleOf(const CVelixObject* object) { return model_arena::HandleOf(object); }

}  // namespace

// The links form a ring, so the step from the last child has to become null or a walk would never
// end. The last child is looked up at each step, so one appended during a walk is still reached.
// Step past a child before erasing it, because erasing clears the link this step follows.
ChildList::const_iterator& ChildList::const_iterator::operator++() {
    node_ = node_ == list_->back() ? nullptr : Resolved(node_->nextSibling_);
    return *this;
}

size_t ChildList::size() const {
    size_t count = 0;
    for (auto it = begin(); it != end(); ++it)
        ++count;
    return count;
}

CVelixObject* ChildList::front() const { return last_ ? Resolved(back()->nextSibling_) : nullptr; }

// Ring A, B (last) plus C: C takes B's link to A, B then links to C, and C becomes the last. The
// new child must copy the old link before it is overwritten, or the way back to the first child is
// lost.
void ChildList::push_back(CVelixObject* child) {
    assert(!child->isChild_ && "an object is the child of one owner at a time");
    child->isChild_ = true;
    const std::uint32_t handle = HandleOf(child);
    if (!last_) {
        // An only child links to itself, which keeps the ring closed.
        child->nextSibling_ = handle;
    } else {
        CVelixObject* last = back();
        child->nextSibling_ = last->nextSibling_;
        last->nextSibling_ = handle;
    }
    last_ = handle;
}

bool ChildList::erase(CVelixObject* child) {
    // The flag says only that some list holds the child, not that this one does; the walk below
    // settles that.
    if (!last_ || !child->isChild_)
        return false;
    const std::uint32_t handle = HandleOf(child);
    // Starting at the last child means that the first child also has a predecessor to be found.
    CVelixObject* before = back();
    while (before->nextSibling_ != handle) {
        before = Resolved(before->nextSibling_);
        // Back at the start after a full circle: the child belongs to another list, and nothing
        // has been changed yet.
        if (before == back())
            return false;
    }
    // A child that is its own predecessor is the only one, so the list becomes empty.
    if (child == before)
        last_ = 0;
    else
        before->nextSibling_ = child->nextSibling_;
    // When the last child goes, its predecessor takes over as the last; its link already leads to
    // the first.
    if (handle == last_)
        last_ = HandleOf(before);
    child->nextSibling_ = 0;
    child->isChild_ = false;
    return true;
}

CVelixObject::~CVelixObject() {
    // The side table is keyed by address, so an entry left behind could be taken for the position
    // of a later object at the same address.
    if (positionAside_)
        Model().PositionsAside().erase(this);
    // Without recursion, so that no depth of the tree can exhaust the stack:
    // every object hands its children to this loop before it is deleted,
    // which keeps the order of a depth-first walk in list order.
    std::vector<CVelixObject*> pending(children_.begin(), children_.end());
    // The loop takes from the back, hence the reversal. With children A and D, where A holds B and
    // C, the list is D, A; taking A adds C, B, and the deletions run A, B, C, D.
    std::reverse(pending.begin(), pending.end());
    children_.clear();
    while (!pending.empty()) {
        CVelixObject* next = pending.back();
        pending.pop_back();
        const size_t start = pending.size();
        pending.insert(pending.end(), next->children_.begin(), next->children_.end());
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(start), pending.end());
        // The children are already in the pending list. Left here too, they would be deleted a
        // second time by the destructor that runs next.
        next->children_.clear();
        next->isChild_ = false;
        delete next;
    }
}

CVelixObject* CVelixObject::FirstChild(ChildIterator& it) const {
    it = children_.begin();
    return it == children_.end() ? nullptr : *it;
}

// Once the walk has ended, further calls go on answering null instead of stepping past the end.
CVelixObject* CVelixObject::NextChild(ChildIterator& it) const {
    if (it == children_.end())
        return nullptr;
    ++it;
    return it == children_.end() ? nullptr : *it;
}

CVelixObject* CVelixObject::FirstChildOfKind(ChildIterator& it, ObjectKind kind) const {
    CVelixObject* child = FirstChild(it);
    while (child && child->GetKind() != kind)
        child = NextChild(it);
    return child;
}

CVelixObject* CVelixObject::NextChildOfKind(ChildIterator& it, ObjectKind kind) const {
    CVelixObject* child = NextChild(it);
    while (child && child->GetKind() != kind)
        child = NextChild(it);
    return child;
}

// After a successful removal the caller owns the child and must delete it or add it elsewhere.
bool CVelixObject::RemoveChild(CVelixObject* child) { return children_.erase(child); }

bool CVelixObject::DeleteChild(CVelixObject* child) {
    // Unlinking comes first because the destructor does not take an object out of its owner's
    // ring; deleting alone would leave a dangling link.
    if (!RemoveChild(child))
        return false;
    delete child;
    return true;
}

// The flag and the table entry must go together: at() throws when the flag is set without an
// entry. The start line is kept in the object in both cases.
CVelixObject::Position CVelixObject::LoadPosition() const {
    if (positionAside_)
        return Model().PositionsAside().at(this);
    return {line_, PackedColumn(), PackedEndLine(), PackedEndColumn()};
}

void CVelixObject::StorePosition(const Position& position) {
    line_ = position.line;
    const auto fits = [](long long value, unsigned bits) { return value >= 0 && value < (1ll << bits); };
    // Widened before subtracting, so that extreme line numbers cannot overflow an int. An end
    // before the start gives a negative span, which does not fit and goes to the side table.
    const long long span = static_cast<long long>(position.endLine) - position.line;
    // Columns up to 2047 and spans up to 1023 lines fit; a single value beyond its range sends the
    // whole position to the side table.
    if (fits(position.column, kColumnBits) && fits(position.endColumn, kColumnBits) && fits(span, kLineSpanBits)) {
        if (positionAside_)
            Model().PositionsAside().erase(this);
        positionAside_ = false;
        // Column 4, end column 9 and a span of 2 lines pack as 4 + 9 * 2048 + 2 * 4194304 =
        // 8407044.
        packedPosition_ = static_cast<std::uint32_t>(position.column) |
                          static_cast<std::uint32_t>(position.endColumn) << kColumnBits |
                          static_cast<std::uint32_t>(span) << (2 * kColumnBits);
        return;
    }
    Model().PositionsAside()[this] = position;
    positionAside_ = true;
    packedPosition_ = 0;
}

void CVelixObject::SetStart(const SourceFile* file, int line, int column, const IncludeChain& chain) {
    Position position = LoadPosition();
    position.line = line;
    position.column = column;
    StorePosition(position);
    origin_ = Model().OriginOf(file, chain);
}

void CVelixObject::SetEnd(int line, int column) {
    Position position = LoadPosition();
    position.endLine = line;
    position.endColumn = column;
    StorePosition(position);
}

// The origin is copied as a bare table index, so both objects must belong to the same model.
void CVelixObject::CopyPosition(const CVelixObject& other) {
    StorePosition(other.LoadPosition());
    origin_ = other.origin_;
}

const SourceFile* CVelixObject::GetSourceFile() const { return Model().OriginFile(origin_); }

const IncludeChain& CVelixObject::GetIncludeChain() const { return Model().OriginChain(origin_); }

std::string CVelixObject::GetPositionText() const {
    const SourceFile* sourceFile = GetSourceFile();
    std::string text = "file: " + (sourceFile ? sourceFile->GetName() : std::string());
    text += " line: " + std::to_string(line_ + 1);
    if (GetEndLine() != line_)
        text += " - " + std::to_string(GetEndLine() + 1);
    const int visual = ToVisualColumn(sourceFile, line_, GetColumn(), Model().Compiler().GetTabWidth());
    text += " col: " + std::to_string(visual + 1);
    return text;
}

void CVelixObject::ReportError(MessageId messageId, std::vector<MessageArg> args) const {
    Report(this, kSeverityError, messageId, std::move(args));
}

void CVelixObject::ReportWarning(MessageId messageId, std::vector<MessageArg> args) const {
    Report(this, kSeverityWarning, messageId, std::move(args));
}

void CVelixObject::ReportErrorAt(const SourcePlace& place, MessageId messageId, std::vector<MessageArg> args) const {
    ReportAt(this, place, kSeverityError, messageId, std::move(args));
}

void CVelixObject::ReportError2(const CVelixObject* first, const CVelixObject* second, MessageId messageId,
                                std::vector<MessageArg> args) {
    Report2(first, second, kSeverityError, messageId, std::move(args));
}

void CVelixObject::ReportWarning2(const CVelixObject* first, const CVelixObject* second, MessageId messageId,
                                  std::vector<MessageArg> args) {
    Report2(first, second, kSeverityWarning, messageId, std::move(args));
}

const char* CVelixObject::GetNameForMessage() const {
    const char* name = GetName();
    return name ? name : GetKindName();
}

// Looks at the first child alone: when that is no actual parameter the answer is null, even if one
// follows. Likewise the next call ends the list at the first child of another kind.
CActualParameter* CVelixObject::FirstActualParameter(ChildIterator& it) const {
    return DynCast<CActualParameter>(FirstChild(it));
}

CActualParameter* CVelixObject::NextActualParameter(ChildIterator& it) const {
    return DynCast<CActualParameter>(NextChild(it));
}

CIteration* CVelixObject::GetInnermostIteration() const { return FindIteration(this, false); }

CIteration* CVelixObject::GetOutermostIteration() const { return FindIteration(this, true); }

// If A needs B and B needs A, the second call on A finds it in progress, reports the cycle and
// marks A failed. B then normally fails through that answer, and later calls return the stored
// failure without a second message.
bool CVelixObject::BeginDetermine(bool& result) {
    switch (static_cast<DetermineState>(determineState_)) {
    case kDetermineDone: result = true; return false;
    case kDetermineFailed: result = false; return false;
    case kDetermineInProgress:
        // Met again while its own determination runs further up the call
        // chain: the definitions form a cycle.
        ReportError(kMsgInterdependence, {GetNameForMessage()});
        determineState_ = kDetermineFailed;
        result = false;
        return false;
    case kDetermineNotStarted: break;
    }
    determineState_ = kDetermineInProgress;
    return true;
}

// Must follow each BeginDetermine that answered true, or the object stays in progress and its next
// use is reported as a cycle. A failure stored meanwhile wins over a true outcome.
bool CVelixObject::EndDetermine(bool ok) {
    // A cycle found below may already have failed this object.
    if (determineState_ == kDetermineFailed)
        return false;
    determineState_ = ok ? kDetermineDone : kDetermineFailed;
    return ok;
}

bool CVelixObject::DetermineChildren() {
    bool ok = true;
    // The child's call stands before the && so that it runs even after an earlier failure, and one
    // pass reports the errors of all the children.
    for (CVelixObject* child : children_)
        ok = child->Determine() && ok;
    return ok;
}

bool CVelixObject::Determine() {
    bool result = false;
    if (!BeginDetermine(result))
        return result;
    return EndDetermine(DetermineChildren());
}

// Objects of the same name in one scope share an entry, and a later one leaves the recorded first
// object alone. The owner must be set before the name, since the scope is found through it.
void CVelixNamedObject::SetName(const std::string& name) {
    CScopeObject* scope = dynamic_cast<CScopeObject*>(GetOwner());
    assert(scope && "a name is entered in the identifier map of the owning scope");
    IdentifierEntry* entry = scope->GetIdentifierEntry(name);
    identifier_.SetEntry(entry);
    if (!entry->firstObject)
        entry->firstObject = this;
}

// DynCast and Cast rely on this answer for a static_cast, so a kind may answer true only if its
// class derives from CVelixNamedObject. A new kind has to be sorted in here; without a case it
// counts as unnamed.
bool CVelixNamedObject::HasKind(ObjectKind kind) {
    switch (kind) {
    case kKindProgram:
    case kKindMainPart:
    case kKindPart:
    case kKindFunction:
    case kKindDomain:
    case kKindDomainRef:
    case kKindIndex:
    case kKindIndexRef:
    case kKindVariable:
    case kKindVariableRef:
    case kKindDomainParameter:
    case kKindConstant:
    case kKindExternalPart:
    case kKindExternalFunction:
    case kKindDistributionIndex:
    case kKindOperatorCompute:
    case kKindIteration:
    case kKindIterationIndex:
    case kKindIterationVariable:
    case kKindBoundary:
    case kKindInitial:
    case kKindSequentialBlock:
    case kKindParallelBlock: return true;
    case kKindDomainRange:
    case kKindIndexSequence:
    case kKindActualParameter:
    case kKindInput:
    case kKindOutput:
    case kKindAttributeFormat:
    case kKindAttributeSTR:
    case kKindAttributeTAB:
    case kKindAttributeGAP:
    case kKindAttributeString:
    case kKindAttributeORDER:
    case kKindIntegerConstant:
    case kKindRealConstant:
    case kKindDoubleConstant:
    case kKindStringConstant:
    case kKindOperatorAssume:
    case kKindExitCondition:
    case kKindFormulaVariable:
    case kKindFormulaOperator:
    case kKindFormulaValue:
    case kKindFormulaFunction:
    case kKindReductionFunction:
    case kKindArithmeticFunction:
    case kKindLRFunction: return false;
    }
    return false;
}

bool CVelixNamedObject::IsSameName(const CVelixNamedObject& other) const {
    const IdentifierEntry* mine = identifier_.GetEntry();
    const IdentifierEntry* theirs = other.identifier_.GetEntry();
    // Two objects without identifiers do not count as having the same name.
    if (!mine || !theirs)
        return false;
    // The same entry settles it without comparing text; entries from the maps of different scopes
    // can still hold equal names.
    return mine == theirs || mine->Name() == theirs->Name();
}

// Starts at the owner, so a part asked about itself answers with what encloses it. The climb
// passes through named objects only and gives null at an owner that is neither a scope nor named.
CPartObject* CVelixNamedObject::GetEnclosingPart() const {
    for (CVelixObject* object = GetOwner(); object;) {
        ++Model().ClimbSteps();
        // A scope knows its part: the climb ends at the first scope.
        if (IsScopeKind(object->GetKind()))
            return Cast<CScopeObject>(object)->GetPartOrSelf();
        CVelixNamedObject* named = DynCast<CVelixNamedObject>(object);
        object = named ? named->GetOwner() : nullptr;
    }
    return nullptr;
}
