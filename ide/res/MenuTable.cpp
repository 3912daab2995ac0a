/*
 * Looks up and lists the menus from res/Menus.inc; the binary search needs kMenus in rising order
 * of id.
 */
#include "res/MenuTable.h"

#include <algorithm>
#include <iterator>

#include "res/CommandTable.h"
#include "res/TableLookup.h"

namespace {

#include "res/Menus.inc"

}  // namespace

const MenuResource* MenuResourcesBegin() { return std::begin(kMenus); }
const MenuResource* MenuResourcesEnd() { return std::end(kMenus); }

const MenuResource* FindMenuResource(int id) { return FindById(kMenus, id); }
