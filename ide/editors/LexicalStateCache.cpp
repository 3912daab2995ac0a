#include "editors/LexicalStateCache.h"

#include <algorithm>
#include <cassert>

namespace {

// Older stretches beyond this many are forgotten (their lines are lexed again).
constexpr size_t kMostGuesses = 64;

}  // namespace

void LexicalStateCache::Reset(int lineCount) {
    states_.assign(static_cast<size_t>(std::max(lineCount, 1)), 0);
    exact_ = 1;
    guesses_.clear();
}

void LexicalStateCache::OnReplace(int firstLine, int oldLastLine, int newLastLine) {
    assert(firstLine <= oldLastLine && firstLine <= newLastLine && "a replaced range runs backwards");
    const int delta = newLastLine - oldLastLine;
    if (delta > 0)
        states_.insert(states_.begin() + std::min(oldLastLine + 1, static_cast<int>(states_.size())),
                       static_cast<size_t>(delta), 0);
    else if (delta < 0)
        states_.erase(states_.begin() + newLastLine + 1, states_.begin() + oldLastLine + 1);

    // Stretches in old line numbers: the known states below the edit become
    // one, and every stretch keeps its parts above and below the edit (the
    // state a line starts in does not depend on that line's own text).
    std::vector<std::pair<int, int>> old;
    old.reserve(guesses_.size() + 1);
    if (firstLine + 1 < exact_) {
        old.emplace_back(oldLastLine + 1, exact_);
        exact_ = firstLine + 1;
    }
    old.insert(old.end(), guesses_.begin(), guesses_.end());
    guesses_.clear();
    for (const auto& [begin, end] : old) {
        const int aboveEnd = std::min(end, firstLine + 1);
        if (begin < aboveEnd)
            guesses_.emplace_back(begin, aboveEnd);
        const int belowBegin = std::max(begin, oldLastLine + 1);
        if (belowBegin < end)
            guesses_.emplace_back(belowBegin + delta, end + delta);
    }
    std::sort(guesses_.begin(), guesses_.end());
    if (guesses_.size() > kMostGuesses)
        guesses_.resize(kMostGuesses);
}

int LexicalStateCache::StateAt(int line, const LineLexer& lex) {
    line = std::clamp(line, 0, static_cast<int>(states_.size()) - 1);
    size_t next = 0;  // the first stretch that may still hold exact_
    while (exact_ <= line) {
        while (next < guesses_.size() && guesses_[next].second <= exact_)
            ++next;
        const int state = lex(exact_ - 1, states_[exact_ - 1]);
        ++lexed_;
        if (next < guesses_.size() && guesses_[next].first <= exact_) {
            if (states_[exact_] == state) {
                // The rest of the stretch follows from this state.
                exact_ = guesses_[next].second;
                continue;
            }
        }
        states_[exact_] = static_cast<uint8_t>(state);
        ++exact_;
    }
    // Stretches now inside the known states are spent.
    size_t spent = 0;
    while (spent < guesses_.size() && guesses_[spent].second <= exact_)
        ++spent;
    if (spent > 0)
        guesses_.erase(guesses_.begin(), guesses_.begin() + static_cast<long>(spent));
    if (!guesses_.empty() && guesses_.front().first < exact_)
        guesses_.front().first = exact_;
    return states_[line];
}
