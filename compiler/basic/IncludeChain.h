#pragma once
// The INCLUDE nesting of a source place: entry k says that the file at level
// k+1 was included by `files[k]` at 0-based line `lines[k]`, outermost first.
#include <cstddef>
#include <vector>

class SourceFile;

struct IncludeChain {
    std::vector<const SourceFile*> files;
    std::vector<int> lines;

    bool empty() const { return files.empty(); }
    size_t size() const { return files.size(); }
    void push(const SourceFile* file, int line) {
        files.push_back(file);
        lines.push_back(line);
    }
    void pop() {
        files.pop_back();
        lines.pop_back();
    }
    void clear() {
        files.clear();
        lines.clear();
    }
    bool operator==(const IncludeChain& other) const { return files == other.files && lines == other.lines; }
    bool operator!=(const IncludeChain& other) const { return !(*this == other); }
};
