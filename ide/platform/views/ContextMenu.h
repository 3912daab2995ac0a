#pragma once
// A popup menu loaded from the menu resources (the first popup of the menu
// is the one shown). Its commands go to the window that owns it, then along
// the usual command route; the items are brought up to date before it shows.
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// Item flags and tracking flags, with the values the environment passes.
enum : unsigned {
    MF_STRING = 0x0,
    MF_GRAYED = 0x1,
    MF_DISABLED = 0x2,
    MF_CHECKED = 0x8,
    MF_POPUP = 0x10,
    MF_SEPARATOR = 0x800,
    MF_BYCOMMAND = 0x0,
    MF_BYPOSITION = 0x400,
    TPM_LEFTALIGN = 0x0,
    TPM_RIGHTBUTTON = 0x2,
    TPM_RETURNCMD = 0x100,
};

class CContextMenu {
public:
    explicit CContextMenu(int menuId);
    ~CContextMenu();

    // False when the menu resource has no popup.
    bool IsLoaded() const { return menu_ != nullptr; }
    QMenu* GetMenu() const { return menu_.get(); }

    // Append or insert an item as the platform's menu calls do: a command
    // (MF_STRING), a separator (MF_SEPARATOR), grey or checked by the flags.
    // InsertItem puts it before the item at `position` (MF_BYPOSITION) or
    // before the item with that command.
    bool AppendItem(unsigned flags, int id, const QString& text);
    bool InsertItem(int position, unsigned flags, int id, const QString& text);
    // Removes the item with this command (MF_BYCOMMAND) or at this position.
    bool DeleteItem(int item, unsigned flags = MF_BYCOMMAND);
    // The item with this command becomes the menu's default (bold) item.
    void SetDefaultItem(int id);
    // The first position at or after `from` whose item opens a sub-menu; -1
    // when there is none.
    int FindSubMenuPos(int from) const;
    QMenu* GetSubMenu(int position) const;
    // The number of items, and the command of the item at a position (0 for
    // separators and sub-menus).
    int GetItemCount() const;
    int GetItemId(int position) const;

    // Shows the menu at the global point. With TPM_RETURNCMD returns the
    // chosen command (0 when none) without running it; otherwise runs it
    // from the owner's window and returns whether one was chosen.
    int Track(unsigned flags, int x, int y, QWidget* owner);

private:
    QAction* MakeItem(unsigned flags, int id, const QString& text);
    QAction* FindItem(int item, unsigned flags) const;

    std::unique_ptr<QMenu> menu_;
};
