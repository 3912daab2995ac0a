/*
 * Turns a source file and its include chain into one small number and back. OriginOf first swaps
 * the chain for a shared copy from Intern, then looks up the pair by pointer, which works because
 * equal chains share one copy. Both methods try their last answer before searching.
 */
#include "model/ModelContext.h"

#include <algorithm>
#include <cassert>
#include <climits>

ModelContext::ModelContext(CompilerContext& compiler) : compiler_(compiler), arena_(*this) {}

ModelContext::~ModelContext() = default;

bool ModelContext::ChainOrder::operator()(const IncludeChain& a, const IncludeChain& b) const {
    if (a.lines != b.lines)
        return a.lines < b.lines;
    // std::less gives a total order even for pointers to unrelated objects, which plain < does not
    // promise.
    return std::lexicographical_compare(a.files.begin(), a.files.end(), b.files.begin(), b.files.end(),
                                        std::less<const SourceFile*>());
}

const IncludeChain* ModelContext::Intern(const IncludeChain& chain) {
    if (chain.empty())
        return nullptr;
    // The chain asked for again and again while an included file is parsed.
    if (lastChain_ && *lastChain_ == chain)
        return lastChain_;
    lastChain_ = &*chains_.insert(chain).first;
    return lastChain_;
}

const IncludeChain& ModelContext::OriginChain(std::uint32_t origin) const {
    static const IncludeChain kEmpty;
    const IncludeChain* chain = origins_[origin].chain;
    return chain ? *chain : kEmpty;
}

std::uint32_t ModelContext::OriginOf(const SourceFile* file, const IncludeChain& chain) {
    const IncludeChain* interned = Intern(chain);
    // The objects of a file come one after the other.
    if (origins_[lastOrigin_].file == file && origins_[lastOrigin_].chain == interned)
        return lastOrigin_;
    auto [it, added] =
        originIndex_.emplace(std::make_pair(file, interned), static_cast<std::uint32_t>(origins_.size()));
    // For a known pair, emplace ignores the new number and leaves the old entry, so numbers stay
    // stable and origins_ grows in step with the index.
    if (added) {
        assert(origins_.size() < UINT32_MAX && "origins are numbered in 32 bits");
        origins_.push_back({file, interned});
    }
    lastOrigin_ = it->second;
    return it->second;
}
