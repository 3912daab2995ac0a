#include "res/MenuTable.h"

#include <algorithm>
#include <iterator>

#include "res/CommandTable.h"

namespace {

#include "res/Menus.inc"

}  // namespace

const MenuResource* MenuResourcesBegin() { return std::begin(kMenus); }
const MenuResource* MenuResourcesEnd() { return std::end(kMenus); }

const MenuResource* FindMenuResource(int id) {
    const MenuResource* found =
        std::lower_bound(std::begin(kMenus), std::end(kMenus), id,
                         [](const MenuResource& entry, int wanted) { return entry.id < wanted; });
    return found != std::end(kMenus) && found->id == id ? found : nullptr;
}
