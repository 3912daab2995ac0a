#pragma once
// Everything one file's object model needs beyond its objects: the arena
// they live in, the side tables that hold what few objects have, and the
// run's context that takes their messages. Every object of the model finds
// it through its arena, so that two models never share state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basic/IncludeChain.h"
#include "model/ModelArena.h"
#include "model/TypedValue.h"

class CFormula;
class CompilerContext;
class COperatorAssume;
class COperatorCompute;
class CVariableObject;
class CVariableRef;
class CVelixObject;
class SourceFile;

// The links between an iterated variable and its shadow.
struct VariablePairing {
    CVariableRef* sourceRef = nullptr;
    CVariableObject* shadow = nullptr;
};

// The place of an object in its source, 0-based.
struct SourcePosition {
    int line;
    int column;
    int endLine;
    int endColumn;
};

// The writes of a variable written on many domains, sorted by the range of
// one index, so that a new write is compared only with the earlier writes
// whose range of that index meets its own.
struct WriteRanges {
    std::string index;
    // Write number and upper bound by lower bound.
    std::multimap<int64_t, std::pair<size_t, int64_t>> byLower;
    // The largest upper - lower in byLower.
    int64_t widest = 0;
    // Writes without one known range of the index, compared with every new one.
    std::vector<size_t> others;
    // The writes entered so far.
    size_t entered = 0;
};

class ModelContext {
public:
    // The run's context takes the model's messages and gives its options.
    explicit ModelContext(CompilerContext& compiler);
    ~ModelContext();
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    CompilerContext& Compiler() const { return compiler_; }
    model_arena::Arena& Arena() { return arena_; }
    const model_arena::Arena& Arena() const { return arena_; }

    // The places objects come from, a source file and its include chain,
    // numbered in order of first use; 0 is the place of an object that was
    // never placed.
    std::uint32_t OriginOf(const SourceFile* file, const IncludeChain& chain);
    const SourceFile* OriginFile(std::uint32_t origin) const { return origins_[origin].file; }
    const IncludeChain& OriginChain(std::uint32_t origin) const;

    // What few objects have, kept beside them by object.
    std::unordered_map<const CVelixObject*, SourcePosition>& PositionsAside() { return positionsAside_; }
    std::unordered_map<const CVariableObject*, VariablePairing>& Pairings() { return pairings_; }
    std::unordered_map<const COperatorAssume*, COperatorCompute*>& Computes() { return computes_; }
    std::unordered_map<const CVariableObject*, WriteRanges>& WriteRangesAside() { return writeRanges_; }
    // How many earlier writes new writes were compared with, for tests of
    // the work done.
    std::size_t& WriteComparisons() { return writeComparisons_; }
    // The values of constant operations, folded once.
    std::unordered_map<const CFormula*, TypedValue>& FoldedValues() { return foldedValues_; }
    // How many times operations worked out their constancy or value from
    // their operands, for tests of the work done.
    std::size_t& OperandWalks() { return operandWalks_; }
    // How many formula nodes the walks of formulas went through, for tests of
    // the work done.
    std::size_t& FormulaVisits() { return formulaVisits_; }
    // How many steps outwards the searches for names and for the part and
    // unit around an object took, from a scope to the one around it, for
    // tests of the work done.
    std::size_t& ClimbSteps() { return climbSteps_; }

private:
    struct Origin {
        const SourceFile* file;
        const IncludeChain* chain;
    };
    struct OriginHash {
        size_t operator()(const std::pair<const SourceFile*, const IncludeChain*>& key) const {
            return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
        }
    };
    struct ChainOrder {
        bool operator()(const IncludeChain& a, const IncludeChain& b) const;
    };
    // One shared, unchanging copy of each chain, so that the many objects of
    // an included file share it; null for the empty chain of the main file.
    const IncludeChain* Intern(const IncludeChain& chain);

    CompilerContext& compiler_;
    // Declared before the side tables, so that it goes last.
    model_arena::Arena arena_;
    std::vector<Origin> origins_{Origin{nullptr, nullptr}};
    std::unordered_map<std::pair<const SourceFile*, const IncludeChain*>, std::uint32_t, OriginHash> originIndex_;
    std::uint32_t lastOrigin_ = 0;
    // Elements of a set stay where they are while others are added.
    std::set<IncludeChain, ChainOrder> chains_;
    const IncludeChain* lastChain_ = nullptr;
    std::unordered_map<const CVelixObject*, SourcePosition> positionsAside_;
    std::unordered_map<const CVariableObject*, VariablePairing> pairings_;
    std::unordered_map<const COperatorAssume*, COperatorCompute*> computes_;
    std::unordered_map<const CVariableObject*, WriteRanges> writeRanges_;
    std::size_t writeComparisons_ = 0;
    std::unordered_map<const CFormula*, TypedValue> foldedValues_;
    std::size_t operandWalks_ = 0;
    std::size_t formulaVisits_ = 0;
    std::size_t climbSteps_ = 0;
};

// The model that holds an object of some model.
inline ModelContext& ModelOf(const void* object) { return model_arena::ArenaOf(object).Owner(); }
