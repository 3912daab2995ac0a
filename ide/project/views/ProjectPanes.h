#pragma once
// The two docking panes that show the project: the project pane, a tree of
// the project's folders and files (open, rename folders in place, new
// folder, drag entries between folders, add and remove files, the project
// commands in a context menu), and the parts pane, the program's parts as
// the configurator reports them, each leading to the line that defines it.
#include <QPointer>
#include <QStringList>

#include <memory>

#include "platform/views/ResizeBar.h"

class CContextMenu;
class CTreeCtrlEx;
class QTreeWidgetItem;

// The item roles both trees use: the entry (or part line) index and the
// picture number.
enum : int {
    kTreeDataRole = Qt::UserRole,
    kTreePictureRole = Qt::UserRole + 1,
};

class CProjectBar : public CResizeBar {
    Q_OBJECT

public:
    CProjectBar();
    bool CreatePane(QMainWindow* frame) override;

    CTreeCtrlEx* GetTree() const { return tree_; }
    // Rebuilds the tree from the open project.
    void FillTree();
    // The selected item's text (a file's or folder's stored path) and kind
    // from its picture; 0 when the tree is hidden or nothing is selected.
    int GetSelectedEntry(QString& text) const;
    // The selected item's entry index; -1 when nothing is selected.
    int GetSelectedIndex() const;
    void AddFiles();
    void NewFolder();
    void RemoveSelected();
    // The context menu for the selection (null when none is shown), and
    // showing it at a screen point.
    std::unique_ptr<CContextMenu> MakeContextMenu() const;
    void ShowContextMenu(int x, int y);

    // Moves the dragged entry into the target's folder, as a drop does.
    // False when the drop is refused (not a folder, itself, inside itself).
    bool MoveEntry(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    bool IsDragging() const { return dragged_ != nullptr; }

protected:
    void Layout(const QRect& area) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnExpanded(QTreeWidgetItem* item, bool expanded);
    void OpenSelected();
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, int picture, int entry);
    void SetPicture(QTreeWidgetItem* item, int picture);
    bool HandleKey(QKeyEvent* key);
    bool HandleMouse(QEvent* event);
    void SetDropTarget(QTreeWidgetItem* target);
    void EndDrag();

    CTreeCtrlEx* tree_ = nullptr;
    QTreeWidgetItem* dragged_ = nullptr;
    QTreeWidgetItem* dropTarget_ = nullptr;
    QTreeWidgetItem* pressed_ = nullptr;
    QPoint pressPoint_;
    bool filling_ = false;
};

class CPartsBar : public CResizeBar {
    Q_OBJECT

public:
    CPartsBar();
    bool CreatePane(QMainWindow* frame) override;

    CTreeCtrlEx* GetTree() const { return tree_; }
    // Takes one part line of the configurator's report.
    void AddPartLine(const QString& text);
    // Gives the references their definitions.
    void ResolveReferences();
    const QStringList& GetPartLines() const { return lines_; }
    // Empties the tree and the list (once the desktop file holds them).
    void Clear();

    // The selected item's part name and kind (10 to 16); 0 when the tree
    // is hidden or nothing is selected.
    int GetSelectedItem(QString& text) const;
    // The place the selected part's line gives; false when it gives none.
    bool GetSelectedPart(QString& file, int& line) const;
    void GoToSelectedPart();
    std::unique_ptr<CContextMenu> MakeContextMenu() const;
    void ShowContextMenu(int x, int y);

protected:
    void Layout(const QRect& area) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, int picture, int data);
    void SetPicture(QTreeWidgetItem* item, int picture);
    // The next item shown after `item` without expanding anything.
    QTreeWidgetItem* NextShown(QTreeWidgetItem* item) const;

    CTreeCtrlEx* tree_ = nullptr;
    QStringList lines_;
    QTreeWidgetItem* currentGroup_ = nullptr;
};

// The panes of the main window; null before they exist.
CProjectBar* GetProjectBar();
CPartsBar* GetPartsBar();
