#pragma once
// A place in a source text: from the first position up to the last one (lines
// and columns 0-based, columns are character indexes), and whether it is a
// column block, which takes the same screen columns on every line.

struct TextRange {
    int firstLine = 0;
    int firstColumn = 0;
    int lastLine = 0;
    int lastColumn = 0;
    bool columnBlock = false;

    bool IsEmpty() const { return firstLine == lastLine && firstColumn == lastColumn; }
    bool SpansLines() const { return lastLine != firstLine; }

    bool operator==(const TextRange& other) const {
        return firstLine == other.firstLine && firstColumn == other.firstColumn && lastLine == other.lastLine &&
               lastColumn == other.lastColumn && columnBlock == other.columnBlock;
    }
    bool operator!=(const TextRange& other) const { return !(*this == other); }
};

// An empty range at one position.
inline TextRange TextPosition(int line, int column) { return {line, column, line, column, false}; }
