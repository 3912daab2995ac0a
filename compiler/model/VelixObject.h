#pragma once
// The roots of the compiler's object model: every construct of a source
// program has a source position, owned children, a kind and a determination
// state; named constructs add their owner and identifier entry.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "basic/CompilerMessage.h"
#include "basic/IncludeChain.h"
#include "model/Identifier.h"
#include "model/ModelArena.h"
#include "model/ModelContext.h"
#include "model/ObjectKind.h"

class SourceFile;
class CActualParameter;
class CIteration;
class CPartObject;

class CVelixObject;

// The children of an object in order, linked through the children
// themselves: an object is the child of at most one owner, so the link
// lives in it and adding a child allocates nothing. The links form a ring
// from the last child back to the first, so that the list is one pointer in
// every object and each child one more. Iterators stay valid while other
// children are added or removed, as with a std::list.
class ChildList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CVelixObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = CVelixObject* const*;
        using reference = CVelixObject*;

        const_iterator() = default;
        const_iterator(CVelixObject* node, const ChildList* list) : node_(node), list_(list) {}
        reference operator*() const { return node_; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return node_ == other.node_; }
        bool operator!=(const const_iterator& other) const { return node_ != other.node_; }

    private:
        CVelixObject* node_ = nullptr;
        const ChildList* list_ = nullptr;
    };

    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    const_iterator begin() const { return {front(), this}; }
    const_iterator end() const { return {nullptr, this}; }
    bool empty() const { return last_ == 0; }
    // Counts the children: a walk, for the rare caller that needs it.
    size_t size() const;
    CVelixObject* front() const;
    CVelixObject* back() const { return static_cast<CVelixObject*>(model_arena::Resolve(last_)); }

    void push_back(CVelixObject* child);
    // Unlinks a child of this list: a walk to the child before it. False
    // (and nothing changed) when the object is not a child of this list.
    bool erase(CVelixObject* child);
    // Forgets every child without touching them.
    void clear() { last_ = 0; }

private:
    // The last child, as an arena handle.
    std::uint32_t last_ = 0;
};

class CVelixObject {
public:
    using ChildIterator = ChildList::const_iterator;

    explicit CVelixObject(ObjectKind kind)
        : kind_(static_cast<std::uint8_t>(kind)),
          determineState_(kDetermineNotStarted),
          isChild_(false),
          positionAside_(false) {
        assert(kind >= 0 && kind <= 0xff && "a kind fits in the object's byte");
    }
    // The model the object belongs to.
    ModelContext& Model() const { return ModelOf(this); }

    // Deletes every child in list order, each before its own children.
    virtual ~CVelixObject();
    // Every object of a model lives in the model's arena: `new (model) C...`.
    static void* operator new(std::size_t size, ModelContext& model) { return model.Arena().Allocate(size); }
    static void operator delete(void* memory, std::size_t size) { model_arena::Release(memory, size); }
    // Gives the memory back when a constructor throws.
    static void operator delete(void* memory, ModelContext& model) { model_arena::Release(memory, 1); }
    CVelixObject(const CVelixObject&) = delete;
    CVelixObject& operator=(const CVelixObject&) = delete;

    // The construct's name, null for unnamed constructs.
    virtual const char* GetName() const { return nullptr; }
    // Determines every child once; see BeginDetermine for the protocol.
    virtual bool Determine();

    // Every object is a CVelixObject.
    static bool HasKind(ObjectKind) { return true; }

    ObjectKind GetKind() const { return static_cast<ObjectKind>(kind_); }
    const char* GetKindName() const { return GetObjectKindName(kind_); }
    DetermineState GetDetermineState() const { return static_cast<DetermineState>(determineState_); }
    bool IsDetermined() const { return determineState_ == kDetermineDone; }

    // Children: the list owns them from AddChild on.
    void AddChild(CVelixObject* child) { children_.push_back(child); }
    const ChildList& GetChildren() const { return children_; }
    CVelixObject* FirstChild(ChildIterator& it) const;
    CVelixObject* NextChild(ChildIterator& it) const;
    // The same walk over the children of one kind.
    CVelixObject* FirstChildOfKind(ChildIterator& it, ObjectKind kind) const;
    CVelixObject* NextChildOfKind(ChildIterator& it, ObjectKind kind) const;
    // Deletes the object when it is a child; false (and nothing deleted) when not.
    bool DeleteChild(CVelixObject* child);
    // Takes a child out of the list without deleting it; false when not a child.
    bool RemoveChild(CVelixObject* child);

    int GetLine() const { return line_; }
    int GetColumn() const { return positionAside_ ? LoadPosition().column : PackedColumn(); }
    int GetEndLine() const { return positionAside_ ? LoadPosition().endLine : PackedEndLine(); }
    int GetEndColumn() const { return positionAside_ ? LoadPosition().endColumn : PackedEndColumn(); }
    const SourceFile* GetSourceFile() const;
    const IncludeChain& GetIncludeChain() const;
    void SetStart(const SourceFile* file, int line, int column, const IncludeChain& chain);
    void SetEnd(int line, int column);
    void CopyPosition(const CVelixObject& other);
    // "file: F line: L[ - E] col: C", 1-based, the column visual.
    std::string GetPositionText() const;

    // Diagnostics placed at this object (and a second object).
    void ReportError(MessageId messageId, std::vector<MessageArg> args = {}) const;
    void ReportWarning(MessageId messageId, std::vector<MessageArg> args = {}) const;
    static void ReportError2(const CVelixObject* first, const CVelixObject* second, MessageId messageId,
                             std::vector<MessageArg> args = {});
    static void ReportWarning2(const CVelixObject* first, const CVelixObject* second, MessageId messageId,
                               std::vector<MessageArg> args = {});
    // An error at a place of this object's source, into its model's run.
    void ReportErrorAt(const SourcePlace& place, MessageId messageId, std::vector<MessageArg> args = {}) const;
    // The name, or the kind name for an unnamed construct, for messages.
    const char* GetNameForMessage() const;

    // The arguments of a call: the leading children that are actual parameters.
    CActualParameter* FirstActualParameter(ChildIterator& it) const;
    CActualParameter* NextActualParameter(ChildIterator& it) const;

    // The iteration whose loop runs this object: the nearest ITERATION among
    // the owners, where an INITIAL or BOUNDARY scope on the way skips its own
    // iteration (their values are calculated outside its loop); null when none.
    CIteration* GetInnermostIteration() const;
    // The same climb to the top: the last ITERATION met.
    CIteration* GetOutermostIteration() const;

protected:
    // The determination protocol shared by every construct. Answers true when
    // the caller must now do its work (the state was "not started" and is now
    // "in progress"); otherwise `result` holds the answer: the stored one, or
    // false after reporting a cycle (message 29) when the object is met again
    // while it is in progress.
    bool BeginDetermine(bool& result);
    // Stores the outcome of the work (done or failed) and answers it.
    bool EndDetermine(bool ok);
    friend class ChildList;

    // Determines every child in order, going on after a failure.
    bool DetermineChildren();
    // For classes whose own rule reports the cycle in its own way.
    void SetDetermineState(DetermineState state) { determineState_ = static_cast<std::uint8_t>(state); }

    // Sixteen bits that a subclass may use for its own small fields, so that
    // they take no room beyond the base; const members may keep a cache there.
    std::uint16_t GetSubclassBits() const { return subclassBits_; }
    void SetSubclassBits(std::uint16_t bits) const { subclassBits_ = bits; }

    // Subclasses keep their owner as an arena handle, 0 for none.
    static std::uint32_t HoldOwner(CVelixObject* owner) { return model_arena::HandleOf(owner); }

public:
    // The place of the object in its source, 0-based.
    using Position = SourcePosition;

private:
    // The packed word: the column, the end column and the number of lines
    // to the end, which hold nearly every position of a source.
    static constexpr unsigned kColumnBits = 11;
    static constexpr unsigned kLineSpanBits = 32 - 2 * kColumnBits;
    static constexpr std::uint32_t kColumnMask = (1u << kColumnBits) - 1;
    int PackedColumn() const { return static_cast<int>(packedPosition_ & kColumnMask); }
    int PackedEndColumn() const { return static_cast<int>((packedPosition_ >> kColumnBits) & kColumnMask); }
    int PackedEndLine() const { return line_ + static_cast<int>(packedPosition_ >> (2 * kColumnBits)); }
    Position LoadPosition() const;
    // Packs the position, or keeps it in the side table when it does not fit.
    void StorePosition(const Position& position);

    // A large source makes millions of objects: the fields are packed.
    int line_ = 0;
    std::uint32_t packedPosition_ = 0;
    // The source file and include chain, as an entry of a table shared by
    // every object of the same file and chain.
    std::uint32_t origin_ = 0;
    std::uint8_t kind_;
    std::uint8_t determineState_ : 2;
    bool isChild_ : 1;
    // The position is in the side table, not in the packed word.
    bool positionAside_ : 1;
    mutable std::uint16_t subclassBits_ = 0;
    ChildList children_;
    // The next of the owner's children, as an arena handle; the last child's
    // is the first.
    std::uint32_t nextSibling_ = 0;
};

// The object that owns an operator or a named object; null for others.
const CVelixObject* OwnerOf(const CVelixObject* object);
// True when `scope` owns the object, directly or through other owners.
bool LiesIn(const CVelixObject* object, const CVelixObject* scope);

// The source place of an object for a message; a place that spans lines ends
// `spanningEndOffset` columns after its start.
SourcePlace PlaceOf(const CVelixObject* object, int spanningEndOffset = 3);

class CVelixNamedObject : public CVelixObject {
public:
    CVelixNamedObject(CVelixObject* owner, ObjectKind kind) : CVelixObject(kind), owner_(HoldOwner(owner)) {}

    static bool HasKind(ObjectKind kind);

    // The entry's name, or null when the object has no identifier.
    const char* GetName() const override { return identifier_.GetName(); }

    CVelixObject* GetOwner() const { return static_cast<CVelixObject*>(model_arena::Resolve(owner_)); }
    const IdentifierRef& GetIdentifierRef() const { return identifier_; }
    void SetIdentifier(IdentifierEntry* entry) { identifier_.SetEntry(entry); }
    // Enters the name in the owner's identifier map (the owner must be a
    // scope) and takes that entry; the first object of a name is recorded.
    void SetName(const std::string& name);
    // Same entry, or equal names.
    bool IsSameName(const CVelixNamedObject& other) const;
    // The nearest MAIN PART, PART or FUNCTION among the owners, or null.
    CPartObject* GetEnclosingPart() const;

private:
    IdentifierRef identifier_;
    // The owner as an arena handle, last, so that a subclass's first small
    // field fills the rest of the word.
    std::uint32_t owner_;
};

// Checked casts over the kinds. Each class of the model answers with its own
// `static bool HasKind(ObjectKind)` whether an object of that kind is one of
// its own or of its subclasses; a class that cannot be told by its kind
// deletes HasKind, so that no cast to it compiles.

// The object is not null and of class T.
template <class T>
bool Isa(const CVelixObject* object) {
    return object && T::HasKind(object->GetKind());
}

// The object as a T, keeping its constness; null when it is null or not a T.
template <class T, class From>
std::conditional_t<std::is_const_v<From>, const T*, T*> DynCast(From* object) {
    static_assert(std::is_base_of_v<CVelixObject, From>, "casts go between classes of the model");
    return Isa<T>(object) ? static_cast<std::conditional_t<std::is_const_v<From>, const T*, T*>>(object) : nullptr;
}

// The object as a T where the caller knows it to be one: its kind was
// checked or a switch over the kind chose this branch.
template <class T, class From>
std::conditional_t<std::is_const_v<From>, const T*, T*> Cast(From* object) {
    static_assert(std::is_base_of_v<CVelixObject, From>, "casts go between classes of the model");
    assert(Isa<T>(object) && "the object's kind belongs to the class it is cast to");
    return static_cast<std::conditional_t<std::is_const_v<From>, const T*, T*>>(object);
}
