#pragma once
// One source or include file held in memory as lines without their line ends.
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class SourceFile {
public:
    explicit SourceFile(std::string name) : name_(std::move(name)) {}

    // Reads the file whole. Only a regular, readable file loads.
    bool Load();

    const std::string& GetName() const { return name_; }
    bool IsLoaded() const { return loaded_; }
    int GetLineCount() const { return textReleased_ ? releasedLineCount_ : static_cast<int>(lineStarts_.size()) - 1; }
    // The text of a 0-based line, which must exist.
    std::string_view GetLine(int line) const {
        assert(!textReleased_ && "only the parser reads the lines, before the text is released");
        assert(line >= 0 && line < GetLineCount() && "a line of the file");
        const size_t start = lineStarts_[static_cast<size_t>(line)];
        return std::string_view(text_).substr(start, lineStarts_[static_cast<size_t>(line) + 1] - 1 - start);
    }

    // The line's text up to and including its last tab, empty for a line
    // without one: all that the columns shown in messages and comments need,
    // since every other character counts one column.
    std::string_view GetTabPrefix(int line) const;
    // The column on screen of the 0-based `column` of an existing line, with
    // TAB stops every `tabWidth` characters. Every object and message of a
    // line asks for it, so the line's tabs are read once and kept until
    // another line is asked for: a long line costs no walk per question.
    int VisualColumn(int line, int column, int tabWidth) const;
    // Once the file is parsed only the tabs of its lines are read: the text
    // goes, the tab prefixes stay. A large source would otherwise stay in
    // memory through the whole compilation.
    void ReleaseText();
    bool IsTextReleased() const { return textReleased_; }

    // For tests and for text that does not come from disk.
    void SetLines(const std::vector<std::string>& lines);
    // Takes a whole source text and splits it as SplitSourceLines does.
    void SetText(std::string text);

private:
    void ResetReleased();

    std::string name_;
    bool loaded_ = false;
    // The lines one after the other, each ended by one '\n' whatever its end
    // was in the file: one buffer instead of a string per line.
    std::string text_;
    // Where each line starts, and one entry past the last line's end.
    std::vector<size_t> lineStarts_{0};
    // Once released, text_ holds the tab prefixes one after another: the
    // lines that have one, ascending, and where each prefix ends in text_.
    bool textReleased_ = false;
    int releasedLineCount_ = 0;
    std::vector<int> tabLines_;
    std::vector<size_t> tabPrefixEnds_;
    // The tabs of the line VisualColumn read last: where each stands and the
    // visual column just after it.
    struct TabStops {
        int line = -1;
        int tabWidth = 0;
        std::vector<int> positions;
        std::vector<int> visualAfter;
    };
    mutable TabStops tabStops_;
};

// The lines of a source text without their line ends: CR LF, LF and a lone
// CR each end a line; a UTF-8 byte-order mark at the start is skipped.
std::vector<std::string> SplitSourceLines(const std::string& text);

// Linux paths: a name that starts with '/' is absolute.
bool IsAbsolutePath(const std::string& path);

// An INCLUDE name taken relative to the folder of the file that includes it.
std::string ResolveIncludePath(const std::string& name, const std::string& includer);
