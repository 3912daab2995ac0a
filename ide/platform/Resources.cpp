#include "platform/Resources.h"

#include "platform/SharedHelpers.h"
#include "res/BarTables.h"
#include "res/MenuTable.h"
#include "res/StringTable.h"

QString LoadResString(int id) {
    const StringResource* entry = FindStringResource(id);
    return entry ? QString::fromUtf8(entry->text) : QString();
}

QString LoadStringLine(int id, int n) {
    const QString text = LoadResString(id);
    if (n < 0)
        return text;
    QString line;
    GetStringLine(text, line, n);
    return line;
}

namespace {

// Reads the items of one level from `next` on, while they are at `depth`;
// deeper items belong to the popup before them.
QList<MenuNode> ReadMenuLevel(const MenuItemResource*& next, const MenuItemResource* end, int depth) {
    QList<MenuNode> level;
    while (next != end && next->depth >= depth) {
        if (next->depth > depth) {
            // An item deeper than its level with no popup above it: the table
            // is wrong; skip it rather than attach it to a command.
            Q_ASSERT_X(false, "LoadMenuResource", "menu item without its popup");
            ++next;
            continue;
        }
        const MenuItemResource& item = *next++;
        MenuNode node;
        node.id = item.id;
        node.text = item.text ? QString::fromUtf8(item.text) : QString();
        switch (item.kind) {
        case kMenuCommand: node.kind = MenuNode::Command; break;
        case kMenuSeparator: node.kind = MenuNode::Separator; break;
        case kMenuPopup:
            node.kind = MenuNode::Popup;
            node.items = ReadMenuLevel(next, end, depth + 1);
            break;
        }
        level.append(node);
    }
    return level;
}

}  // namespace

QList<MenuNode> LoadMenuResource(int id) {
    const MenuResource* menu = FindMenuResource(id);
    if (!menu)
        return {};
    const MenuItemResource* next = menu->items;
    return ReadMenuLevel(next, menu->items + menu->count, 0);
}

QList<int> LoadToolBarResource(int id) {
    const ToolBarResource* bar = FindToolBarResource(id);
    return bar ? QList<int>(bar->buttons, bar->buttons + bar->count) : QList<int>();
}

QList<Accelerator> LoadAcceleratorResource(int id) {
    QList<Accelerator> keys;
    const AcceleratorResource* table = FindAcceleratorResource(id);
    if (!table)
        return keys;
    for (const AcceleratorItem* item = table->items; item != table->items + table->count; ++item)
        keys.append({QString::fromLatin1(item->keys), item->command});
    return keys;
}
