#include "basic/IncludeChain.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

struct ChainOrder {
    bool operator()(const IncludeChain& a, const IncludeChain& b) const {
        if (a.lines != b.lines)
            return a.lines < b.lines;
        return std::lexicographical_compare(a.files.begin(), a.files.end(), b.files.begin(), b.files.end(),
                                            std::less<const SourceFile*>());
    }
};

// Every chain met so far: a run meets one per INCLUDE statement at most.
// Elements of a set stay where they are while others are added.
std::set<IncludeChain, ChainOrder>& Chains() {
    static auto* chains = new std::set<IncludeChain, ChainOrder>();
    return *chains;
}

}  // namespace

const IncludeChain* InternIncludeChain(const IncludeChain& chain) {
    if (chain.empty())
        return nullptr;
    // The chain asked for again and again while an included file is parsed.
    static const IncludeChain* last = nullptr;
    if (last && *last == chain)
        return last;
    last = &*Chains().insert(chain).first;
    return last;
}

const IncludeChain& InternedIncludeChain(const IncludeChain* chain) {
    static const IncludeChain kEmpty;
    return chain ? *chain : kEmpty;
}
