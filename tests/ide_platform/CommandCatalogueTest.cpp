// The command catalogue against the resource tables: every command a menu,
// toolbar or accelerator names is a command of the catalogue, and a command's
// text in the catalogue is the text a menu gives it.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <utility>

#include "res/BarTables.h"
#include "res/CommandTable.h"
#include "res/MenuTable.h"

namespace {

bool IsCatalogueCommand(int id) {
    const CommandResource* row = FindCommandResource(id);
    return row && row->kind == CatalogueKind::Command;
}

TEST(CommandCatalogueTest, EveryCommandOfTheTablesIsCatalogued) {
    QSet<std::pair<int, QString>> menuTexts;
    for (const MenuResource* menu = MenuResourcesBegin(); menu != MenuResourcesEnd(); ++menu) {
        for (int i = 0; i < menu->count; ++i) {
            const MenuItemResource& item = menu->items[i];
            if (item.kind != kMenuCommand)
                continue;
            EXPECT_TRUE(IsCatalogueCommand(item.id)) << "menu " << menu->id << " item " << item.id;
            menuTexts.insert({item.id, QString::fromUtf8(item.text)});
        }
    }
    for (const ToolBarResource* bar = ToolBarResourcesBegin(); bar != ToolBarResourcesEnd(); ++bar) {
        for (int i = 0; i < bar->count; ++i)
            EXPECT_TRUE(bar->buttons[i] == 0 || IsCatalogueCommand(bar->buttons[i])) << "toolbar " << bar->id;
    }
    for (const AcceleratorResource* t = AcceleratorResourcesBegin(); t != AcceleratorResourcesEnd(); ++t) {
        for (int i = 0; i < t->count; ++i)
            EXPECT_TRUE(IsCatalogueCommand(t->items[i].command)) << "accelerators " << t->id << " " << t->items[i].keys;
    }
    for (const CommandResource* row = CommandResourcesBegin(); row != CommandResourcesEnd(); ++row) {
        if (*row->text) {
            EXPECT_TRUE(menuTexts.contains({row->id, QString::fromUtf8(row->text)})) << row->name;
        }
    }
}

// The numbers are the environment's own (settings, resources and keyboard
// maps keep them); names defined in two places before the catalogue kept
// the numbers they had.
TEST(CommandCatalogueTest, NamesKeepTheirNumbers) {
    const std::pair<const char*, int> pinned[] = {
        {"ID_FILE_OPEN", 57601},  {"ID_CONNECT", 32923},         {"ID_FILE_SAVE_ALL", 32772},
        {"ID_GO_TO", 32795},      {"ID_EDIT_REDO", 57644},       {"ID_PROJECT_PANE", 252},
        {"ID_PROCESS_PANE", 254}, {"ID_VARIABLES_PANE", 169},    {"ID_INSERT_TASKS_FIRST", 32945},
        {"ID_POPUP_OPEN", 32915}, {"ID_DEBUG_STEP_OVER", 32925}, {"ID_CALL_STACK_REQUEST", 33004},
    };
    for (const auto& [name, number] : pinned) {
        const CommandResource* row = FindCommandResource(number);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_STREQ(row->name, name);
    }
    EXPECT_EQ(FindCommandResource(1), nullptr);
    EXPECT_STREQ(CommandText::ID_FILE_NEW, "&New");
}

}  // namespace
