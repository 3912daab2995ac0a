/*
 * Expands res/Commands.def into one table of commands and windows, checks its order at compile
 * time, and offers it for lookup by number or for iteration.
 */
#include "res/CommandTable.h"

#include <algorithm>
#include <iterator>

#include "res/TableLookup.h"

namespace {

constexpr CommandResource kCatalogue[] = {
#define VELIX_COMMAND(name, number, text) {name, CatalogueKind::Command, #name, text},
#define VELIX_WINDOW(name, number) {name, CatalogueKind::Window, #name, ""},
#include "res/Commands.def"
#undef VELIX_COMMAND
#undef VELIX_WINDOW
};

// Rows in strictly rising order give each number one name and let the
// lookup halve the table.
constexpr bool NumbersRiseStrictly() {
    for (std::size_t i = 1; i < std::size(kCatalogue); ++i) {
        // Equal neighbours fail too: 100 followed by 100 stops the build just as 101 followed by
        // 100 does.
        if (kCatalogue[i - 1].id >= kCatalogue[i].id)
            return false;
    }
    return true;
}
static_assert(NumbersRiseStrictly(), "Commands.def must list each number once, in rising order");

}  // namespace

const CommandResource* CommandResourcesBegin() { return std::begin(kCatalogue); }
const CommandResource* CommandResourcesEnd() { return std::end(kCatalogue); }

const CommandResource* FindCommandResource(int id) { return FindById(kCatalogue, id); }
