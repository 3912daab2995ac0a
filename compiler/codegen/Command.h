#pragma once
// A deferred output statement. The generator's factories insert commands into
// a list; only when the whole program is generated is the list replayed, so
// that commands can be put into places passed long ago.
#include <list>
#include <memory>

#include "codegen/IndexBounds.h"

class CodeGenerator;
class Command;

// The command list in output order. A null entry is a mark and produces nothing.
using CommandList = std::list<std::unique_ptr<Command>>;
// One entry of the list, or its end. A position stays valid, and keeps
// pointing at the same entry, while entries are inserted anywhere.
using CommandPosition = CommandList::iterator;

class Command {
public:
    Command() = default;
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // The preparation pass, with the command's own position: only the OpenMP
    // commands act here.
    virtual void Prepare(CommandPosition self, CodeGenerator& generator) {}
    // The emission pass: calls the one emitter of the command's kind.
    virtual void Emit(CodeGenerator& generator) {}
};

// Bounds as commands keep them: the generator holds each distinct value
// once, and every command that repeats it refers to that copy (most loops
// and declarations of a program share a few domains).
class SharedBounds {
public:
    explicit SharedBounds(const IndexBounds& bounds) : bounds_(&bounds) {}
    operator const IndexBounds&() const { return *bounds_; }

private:
    const IndexBounds* bounds_;
};

class SharedBoundsList {
public:
    explicit SharedBoundsList(const BoundsList& list) : list_(&list) {}
    operator const BoundsList&() const { return *list_; }

private:
    const BoundsList* list_;
};
