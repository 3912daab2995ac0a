#pragma once
// A tree with multiple selection: Ctrl+click toggles an item, Shift+click
// and Shift+arrow select ranges in tree order (depth first, collapsed
// branches included), a click beside the items clears the selection, and a
// right click keeps a selection it lands in. The caret is the tree's current
// item; the selection is the items' selected state.
#include <QTreeWidget>

class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT

public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // With multiple selection off the tree selects one item as usual.
    void SetMultipleSelection(bool on);
    bool GetMultipleSelection() const { return multiple_; }

    // The caret moves to b; the items from a to b in tree order (either may
    // come first) are selected and no others. Both null clear the selection.
    void SelectItemRange(QTreeWidgetItem* a, QTreeWidgetItem* b);
    QTreeWidgetItem* GetFirstSelectedItem() const;
    QTreeWidgetItem* GetNextSelectedItem(QTreeWidgetItem* item) const;
    bool IsItemSelected(const QTreeWidgetItem* item) const { return item && item->isSelected(); }
    // The next item in tree order, or null after the last.
    QTreeWidgetItem* GetNextTreeItem(QTreeWidgetItem* item) const;
    // Selecting with makeCaret moves the caret and keeps the old caret's
    // state; deselecting the caret moves it to the first selected item.
    void SetItemSelected(QTreeWidgetItem* item, bool select, bool makeCaret);
    // Ends an open label edit, saving it unless cancelled.
    void EndEditLabelNow(bool cancel);
    // Applies a click with these keys to the item.
    void ClickSelect(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* Caret() const { return currentItem(); }
    void MoveCaret(QTreeWidgetItem* item);
    void ClearSelection();
    // The item whose icon or label lies under the point, or null.
    QTreeWidgetItem* ItemOnLabel(const QPoint& point) const;

    bool multiple_ = true;
};

// Moves the highlight that marks where a drag would drop from `marked` to
// `target` (either may be null) and remembers the new one in `marked`.
void MarkDropTarget(QTreeWidgetItem*& marked, QTreeWidgetItem* target, const QPalette& palette);
