#pragma once
// What a stretch of the command list reads and writes, told from the names
// in the statements' own text. The OpenMP region state uses it to leave out
// a barrier where no thread can read what another is still writing: a
// single region continues into the next statement that runs once, and a
// work share ahead of a single region that waits anyway needs no barrier of
// its own, when the two touch different data.
//
// Only statements whose text tells all they touch are understood
// (assignments, loops, conditions, labels and jumps, comments, region and
// state commands); any other command (calls, input and output, MPI, kernel
// launches) makes the stretch touch everything. Formal arguments and
// temporary arrays may share their storage, so all of them count as one name.
#include <set>
#include <string>

#include "codegen/Command.h"

class OpenMPAccess {
public:
    // The stretch [from, to) of commands.
    void AddCommands(CommandPosition from, CommandPosition to, const std::set<std::string>& aliasedNames);

    // Whether one of the two writes what the other reads or writes; code
    // that touches nothing meets nothing.
    bool ConflictsWith(const OpenMPAccess& other) const;
    bool TouchesEverything() const { return everything_; }
    bool Empty() const { return !everything_ && reads_.empty() && writes_.empty(); }

private:
    void AddReads(const std::string& text);
    void AddWrites(const std::string& text);
    void AddName(const std::string& name, bool write);
    // An assignment "left = right": the first name on the left is written,
    // the others and the right side are read; any other statement writes
    // every name it holds.
    void AddStatement(const std::string& text);

    std::set<std::string> reads_;
    std::set<std::string> writes_;
    // Names private to the work share being scanned, and the names that may
    // share storage.
    std::set<std::string> privateNames_;
    const std::set<std::string>* aliasedNames_ = nullptr;
    bool everything_ = false;
};

// Whether the OpenMP state or region command may change the region the code
// after it runs in.
bool ChangesOpenMPRegion(const Command& command);

// A name as the access sets hold it: Fortran does not tell the case of a
// name, and C's two names that differ only in case are merely taken for one.
std::string AccessKey(std::string name);

// The names of a text in C or Fortran, outside string and character
// constants and numbers (1.5D0 holds no name).
std::set<std::string> NamesInText(const std::string& text);
