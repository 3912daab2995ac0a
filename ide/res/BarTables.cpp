/*
 * Serves lookups by number and begin/end ranges over the toolbar and accelerator tables that
 * res/Bars.inc supplies. The lookups are binary searches, so both tables must stay in rising order
 * of id; an unlisted number gives null.
 */
#include "res/BarTables.h"

#include <algorithm>
#include <iterator>

#include "res/CommandTable.h"
#include "res/TableLookup.h"

namespace {

#include "res/Bars.inc"

}  // namespace

const ToolBarResource* FindToolBarResource(int id) { return FindById(kToolBars, id); }
const AcceleratorResource* FindAcceleratorResource(int id) { return FindById(kAcceleratorTables, id); }
const ToolBarResource* ToolBarResourcesBegin() { return std::begin(kToolBars); }
const ToolBarResource* ToolBarResourcesEnd() { return std::end(kToolBars); }
const AcceleratorResource* AcceleratorResourcesBegin() { return std::begin(kAcceleratorTables); }
const AcceleratorResource* AcceleratorResourcesEnd() { return std::end(kAcceleratorTables); }
