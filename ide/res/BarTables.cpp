#include "res/BarTables.h"

#include <algorithm>
#include <iterator>

#include "res/CommandTable.h"

namespace {

#include "res/Bars.inc"

template <typename Resource, size_t n>
const Resource* FindById(const Resource (&table)[n], int id) {
    const Resource* found = std::lower_bound(std::begin(table), std::end(table), id,
                                             [](const Resource& entry, int wanted) { return entry.id < wanted; });
    return found != std::end(table) && found->id == id ? found : nullptr;
}

}  // namespace

const ToolBarResource* FindToolBarResource(int id) { return FindById(kToolBars, id); }
const AcceleratorResource* FindAcceleratorResource(int id) { return FindById(kAcceleratorTables, id); }
const ToolBarResource* ToolBarResourcesBegin() { return std::begin(kToolBars); }
const ToolBarResource* ToolBarResourcesEnd() { return std::end(kToolBars); }
const AcceleratorResource* AcceleratorResourcesBegin() { return std::begin(kAcceleratorTables); }
const AcceleratorResource* AcceleratorResourcesEnd() { return std::end(kAcceleratorTables); }
