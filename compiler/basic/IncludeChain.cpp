#include "basic/IncludeChain.h"

#include <deque>

namespace {

// Every chain met so far; a run meets one per INCLUDE statement at most.
std::deque<IncludeChain>& Chains() {
    static std::deque<IncludeChain> chains;
    return chains;
}

}  // namespace

const IncludeChain* InternIncludeChain(const IncludeChain& chain) {
    if (chain.empty())
        return nullptr;
    std::deque<IncludeChain>& chains = Chains();
    // The newest chain is the one asked for again and again while an
    // included file is parsed.
    for (auto it = chains.rbegin(); it != chains.rend(); ++it)
        if (*it == chain)
            return &*it;
    chains.push_back(chain);
    return &chains.back();
}

const IncludeChain& InternedIncludeChain(const IncludeChain* chain) {
    static const IncludeChain kEmpty;
    return chain ? *chain : kEmpty;
}
