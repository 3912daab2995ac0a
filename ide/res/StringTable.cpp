#include "res/StringTable.h"

#include <algorithm>
#include <iterator>

#include "res/CommandTable.h"
#include "res/TableLookup.h"

namespace {

// Sorted by number; the table test checks the order.
const StringResource kStrings[] = {
#include "res/Strings.inc"
};

}  // namespace

const StringResource* StringResourcesBegin() { return std::begin(kStrings); }
const StringResource* StringResourcesEnd() { return std::end(kStrings); }

const StringResource* FindStringResource(int id) { return FindById(kStrings, id); }
