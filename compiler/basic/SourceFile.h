#pragma once
// One source or include file held in memory as lines without their line ends.
#include <string>
#include <vector>

class SourceFile {
public:
    explicit SourceFile(std::string name) : name_(std::move(name)) {}

    // Reads the file whole. Only a regular, readable file loads.
    bool Load();

    const std::string& GetName() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    const std::vector<std::string>& GetLines() const { return lines_; }
    int GetLineCount() const { return static_cast<int>(lines_.size()); }

    // For tests and for text that does not come from disk.
    void SetLines(std::vector<std::string> lines) {
        lines_ = std::move(lines);
        loaded_ = true;
    }

private:
    std::string name_;
    bool loaded_ = false;
    std::vector<std::string> lines_;
};

// The lines of a source text without their line ends: CR LF, LF and a lone
// CR each end a line; a UTF-8 byte-order mark at the start is skipped.
std::vector<std::string> SplitSourceLines(const std::string& text);

// Linux paths: a name that starts with '/' is absolute.
bool IsAbsolutePath(const std::string& path);

// An INCLUDE name taken relative to the folder of the file that includes it.
std::string ResolveIncludePath(const std::string& name, const std::string& includer);
