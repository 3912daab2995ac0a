#include "res/StringTable.h"

#include <algorithm>
#include <iterator>

#include "res/CommandTable.h"

namespace {

// Sorted by number; the table test checks the order.
const StringResource kStrings[] = {
#include "res/Strings.inc"
};

}  // namespace

const StringResource* StringResourcesBegin() { return std::begin(kStrings); }
const StringResource* StringResourcesEnd() { return std::end(kStrings); }

const StringResource* FindStringResource(int id) {
    const StringResource* found =
        std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                         [](const StringResource& entry, int wanted) { return entry.id < wanted; });
    return found != std::end(kStrings) && found->id == id ? found : nullptr;
}
