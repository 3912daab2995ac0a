#pragma once
// Shared pieces of the C text tests: a C generator whose replayed lines can
// be read, and the lines of a unit or its body.
#include <algorithm>
#include <string>
#include <vector>

#include "CodegenTestSupport.h"
#include "codegen/CodeGeneratorC.h"

using Lines = std::vector<std::string>;

// A C generator that replays its commands for the test.
class TestGeneratorC : public CodeGeneratorC {
public:
    TestGeneratorC() : headLines_(commands_.size()) {}

    // The lines written after those of the file head (comment and includes).
    Lines Replay() {
        ReplayCommands();
        const Lines all = GetLines();
        return Lines(std::next(all.begin(), static_cast<long>(headLines_)), all.end());
    }

    // Composes one statement from the pieces, starting with `start`, at the
    // depth; answers the lines it completed and the open line last.
    Lines Compose(const std::string& start, const std::vector<std::string>& pieces, int depth = 0) {
        depth_ = depth;
        // The lines start afresh: the entry that took appended lines went
        // with them.
        lines_.clear();
        packOpen_ = false;
        std::string line = start;
        for (const std::string& piece : pieces)
            AppendToLine(lines_.end(), line, piece);
        lines_.push_back(line);
        return GetLines();
    }

private:
    size_t headLines_;
};

// The lines of a PART P whose body `build` adds.
template <typename Build>
Lines PartLines(Build build) {
    TestGeneratorC g;
    g.AddStartPart("P", 0);
    build(g);
    g.AddEndPart();
    return g.Replay();
}

// The statement lines of that body: after the empty line that ends the
// declarations, before the closing brace.
template <typename Build>
Lines BodyLines(Build build) {
    const Lines lines = PartLines(build);
    const auto first = std::find(lines.begin(), lines.end(), std::string());
    const auto last = std::find(lines.rbegin(), lines.rend(), std::string("}")).base() - 1;
    return first < last ? Lines(first + 1, last) : Lines();
}
