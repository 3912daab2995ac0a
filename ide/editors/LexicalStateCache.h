#pragma once
// The lexical state each line of a document starts in, kept between paints.
// The states are computed on demand from the last known one on; an edit keeps
// the states of the lines above it and, for the lines below it, the old states
// as a guess that the next computation confirms as soon as one recomputed
// state equals its guess, so that an edit costs only the lines whose state
// really changed.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class LexicalStateCache {
public:
    // The state after a line, given the line and the state it starts in.
    using LineLexer = std::function<int(int line, int state)>;

    // Forgets everything: the text has `lineCount` lines.
    void Reset(int lineCount);
    // Lines firstLine .. oldLastLine were replaced by firstLine .. newLastLine.
    void OnReplace(int firstLine, int oldLastLine, int newLastLine);
    // The state `line` starts in.
    int StateAt(int line, const LineLexer& lex);

    // Lines lexed so far, for measuring what an edit costs.
    long long GetLexedLines() const { return lexed_; }
    // States known for certain (lines 0 up to this one, exclusive).
    int GetExactCount() const { return exact_; }

private:
    std::vector<uint8_t> states_{0};
    int exact_ = 1;
    // Stretches of states that were right before an edit above them, in
    // order, all below the known ones. Within a stretch each state follows
    // from the one above it, so one confirmed state confirms the rest.
    std::vector<std::pair<int, int>> guesses_;
    long long lexed_ = 0;
};
