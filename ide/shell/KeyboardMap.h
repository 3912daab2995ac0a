#pragma once
// Help/Keyboard Map: the environment's keyboard shortcuts, one row per
// shortcut with its category, keys, command name and description, from a
// table built into the program for each mode. Names and descriptions come
// from the commands' own strings, so the map agrees with the status-bar
// texts. The list sorts by any column, and selected rows copy as text.
#include <QDialog>
#include <QList>
#include <QStringList>

#include <cstdint>

#include "platform/Commands.h"
#include "res/CommandTable.h"

class CLinesListCtrl;

enum KeyboardMapControl : int {
    IDD_KEYBOARD_MAP = 156,
    IDC_KEYBOARD_LIST = 1064,
    IDR_KEYBOARD_MAP_POPUP = 166,
};

// One row of a mode's table.
struct KEYBMAPENTRY {
    int32_t command;
    int32_t category;   // a line of string 200: File, Edit, View, Project, Build, Debug, Window, Analysis
    char16_t keys[32];  // as the accelerator tables write them ("Ctrl+Pause")
};

// The table of a mode: 67 rows in the development mode, 66 in the analysis mode.
const QList<KEYBMAPENTRY>& GetKeyboardMapTable(bool developmentMode);
// The row's keys as the menus show the same shortcut.
QString KeyboardMapKeyText(const KEYBMAPENTRY& entry);
// The four texts a row shows: category, keys, command name, description.
QStringList KeyboardMapTexts(const KEYBMAPENTRY& entry);

class CKeybMap : public QDialog, public CommandTarget {
    Q_OBJECT

public:
    // `iconId` is the main frame's resource of the mode (its icon).
    CKeybMap(bool developmentMode, QWidget* parent = nullptr);

    CLinesListCtrl* GetList() const { return list_; }
    // Sorts ascending by a column's texts.
    void SortByColumn(int column);
    // The selected rows, each as its texts joined by a blank and a tab, CR
    // LF after each, to the clipboard.
    void CopySelection();
    // The context menu at a global point.
    void ShowContextMenu(const QPoint& at);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CLinesListCtrl* list_;
    bool developmentMode_;
};
